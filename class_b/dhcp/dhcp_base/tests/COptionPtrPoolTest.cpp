// class_b/dhcp/dhcp_base/tests/COptionPtrPoolTest.cpp
// The definitions a thread's pools keep by tag path under a catalogue generation.
#include "class_b/dhcp/dhcp_base/COptionPtrPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace qel;

namespace {

struct Path {
    std::vector<uint32_t> tags;
    // Joins the tags for failure messages: {45, 5, 1} reads 45/5/1.
    std::string text() const {
        std::string out;
        for (uint32_t tag : tags)
            out += (out.empty() ? "" : "/") + std::to_string(tag);
        return out;
    }
};

// Paths as an answer makes them (header fields, top-level options, a container's members and
// their fields) and more, of every depth kept, in no order.
std::vector<Path> manyPaths() {
    std::vector<Path> paths;
    for (uint32_t field : {0xFFFFFFF0u, 0xFFFFFFF1u, 0xFFFFFFF2u, 0xFFFFFFF3u, 0xFFFFFFF4u})
        paths.push_back({{field}});
    for (uint32_t top : {1u, 2u, 13u, 44u, 45u, 46u, 47u, 82u})
        paths.push_back({{top}});
    for (uint32_t member : {1u, 5u, 13u, 26u, 46u})
        paths.push_back({{45, member}});
    for (uint32_t field : {1u, 2u, 3u, 4u})
        paths.push_back({{45, 5, field}});
    paths.push_back({{45, 26, 1, 2}});
    // The fixed seed and plain remainders give the same paths on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    while (paths.size() < 240) {
        Path p;
        // Depths run from 1 to kKnownDepth, the deepest path the pools keep.
        const size_t depth = 1 + random() % COptionPtrPool::kKnownDepth;
        for (size_t i = 0; i < depth; ++i)
            p.tags.push_back(static_cast<uint32_t>(random() % 300));
        // Repeats are dropped because the test ties each path to one definition by index; a second
        // copy would make a correct answer look wrong.
        bool fresh = true;
        for (const Path& other : paths)
            fresh = fresh && other.tags != p.tags;
        if (fresh)
            paths.push_back(p);
    }
    return paths;
}

// Treats the pools as a cache that may forget but must not mix paths up: a miss is allowed for
// older paths, while a hit has to be exact.
TEST(COptionPtrPoolKnown, AFoundDefinitionIsTheOneKeptForItsPathAndGeneration) {
    COptionPtrPool pools;
    const std::vector<Path> paths = manyPaths();
    // Sized once and not grown afterwards, so the addresses handed to the pools stay valid and
    // identify each path's definition.
    std::vector<COptionPtrPool::SharedDefinition> definitions(paths.size());
    std::vector<bool> kept(paths.size(), false);
    const uint64_t generation = 5;
    // Returns whether anything was found. A hit must be for a path already kept, under the
    // generation it was kept with, and carry its own definition and type; callers decide whether a
    // miss is acceptable.
    const auto expectOwnOrNone = [&](size_t i, uint64_t asked) {
        int32_t type = -1;
        const auto* found =
            pools.knownDefinition(asked, paths[i].tags.data(), paths[i].tags.size(), type);
        if (found == nullptr)
            return false;
        EXPECT_TRUE(kept[i] && asked == generation) << paths[i].text();
        EXPECT_EQ(found, &definitions[i]) << paths[i].text();
        EXPECT_EQ(type, static_cast<int32_t>(i % 19)) << paths[i].text();
        return true;
    };
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i].text());
        // The pools already hold earlier paths here, so a hit would mean that another path's entry
        // was taken for this one.
        EXPECT_FALSE(expectOwnOrNone(i, generation)) << "nothing kept yet";
        pools.keepDefinition(generation, paths[i].tags.data(), paths[i].tags.size(),
                             &definitions[i], static_cast<int32_t>(i % 19));
        kept[i] = true;
        // The last four kept are found, whichever slots they share; none under another
        // generation; every other path finds its own definition or none.
        EXPECT_TRUE(expectOwnOrNone(i, generation));
        // With i = 2 this asks for paths 1 and 0; the second condition keeps i - back from going
        // below zero.
        for (size_t back = 1; back < 4 && back <= i; ++back)
            EXPECT_TRUE(expectOwnOrNone(i - back, generation)) << paths[i - back].text();
        EXPECT_FALSE(expectOwnOrNone(i, generation + 1));
        for (size_t j = 0; j < paths.size(); ++j) {
            // The result is dropped on purpose: an older path may have been pushed out, and the
            // lambda itself checks any hit.
            expectOwnOrNone(j, generation);
            EXPECT_FALSE(expectOwnOrNone(j, generation + 1)) << paths[j].text();
        }
    }
}

TEST(COptionPtrPoolKnown, APathKeptAgainIsRenewedInPlaceAndTooDeepOrEmptyPathsAreNotKept) {
    COptionPtrPool pools;
    COptionPtrPool::SharedDefinition first, second, other;
    const uint32_t path[] = {45, 5, 1};
    const uint32_t sibling[] = {45, 5, 2};
    int32_t type = -1;
    // Two paths that differ only in their last tag are kept under generation 3, each with its own
    // definition and type.
    pools.keepDefinition(3, path, 3, &first, 7);
    pools.keepDefinition(3, sibling, 3, &other, 8);
    // The catalogue changed: the path's entry is renewed, the sibling's stays until asked
    // under its own generation.
    pools.keepDefinition(4, path, 3, &second, 9);
    // The renewed entry replaces the old one, so the path no longer answers under generation 3.
    EXPECT_EQ(pools.knownDefinition(3, path, 3, type), nullptr);
    EXPECT_EQ(pools.knownDefinition(4, path, 3, type), &second);
    EXPECT_EQ(type, 9);
    EXPECT_EQ(pools.knownDefinition(3, sibling, 3, type), &other);
    EXPECT_EQ(type, 8);
    // Passing length 2 asks for 45/5, which was not kept; a lookup must compare the depth as well
    // as the leading tags.
    EXPECT_EQ(pools.knownDefinition(4, path, 2, type), nullptr) << "the parent's path";

    // One tag more than can be kept. The five initialisers need kKnownDepth to be at least 4, or
    // the array does not compile.
    const uint32_t deep[COptionPtrPool::kKnownDepth + 1] = {45, 5, 1, 2, 3};
    pools.keepDefinition(4, deep, COptionPtrPool::kKnownDepth + 1, &first, 1);
    EXPECT_EQ(pools.knownDefinition(4, deep, COptionPtrPool::kKnownDepth + 1, type), nullptr);
    pools.keepDefinition(4, deep, 0, &first, 1);
    EXPECT_EQ(pools.knownDefinition(4, deep, 0, type), nullptr);
    // The refused path must not have been cut short and kept: its first kKnownDepth tags find
    // nothing either.
    EXPECT_EQ(pools.knownDefinition(4, deep, COptionPtrPool::kKnownDepth, type), nullptr);
}

} // namespace
