// class_a/standard/tests/CNumericPathStorageTest.cpp
#include "class_a/standard/CNumericPath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

using namespace qel;

namespace {

using UPath = CNumericPath<uint32_t>;

std::string allElements(const UPath& path) {
    std::string text;
    for (uint64_t i = 0; i < UPath::maxDepth; ++i)
        text += std::to_string(path[i]) + (i + 1 < UPath::maxDepth ? "," : "");
    return text;
}

/// A path whose elements are 1..100, then shortened to `depth`: the elements after the depth
/// stay set.
UPath shortenedFull(uint64_t depth) {
    UPath path;
    for (uint32_t i = 1; i <= 100; ++i)
        path.push_back(i);
    path.size(depth);
    return path;
}

struct ReuseCase {
    const char* name;
    std::function<void(UPath&)> shrink;
};

// Every way of making a long path short again: what it held after its new end reads 0 and
// never comes back through size(), operator[] or a copy.
const ReuseCase kShrinks[] = {
    {"clear", [](UPath& p) { p.clear(); }},
    {"text", [](UPath& p) { p.string("7/8"); }},
    {"assigned shorter", [](UPath& p) { p = UPath("7/8", '/'); }},
    {"assigned empty", [](UPath& p) { p = UPath(); }},
    {"assigned from array", [](UPath& p) {
         const uint32_t two[] = {7, 8};
         p = UPath(two, 2);
     }},
};

TEST(CNumericPathStorage, ElementsOfAnEarlierLongerPathNeverReappear) {
    for (const auto& c : kShrinks) {
        SCOPED_TRACE(c.name);
        UPath path = shortenedFull(100);
        c.shrink(path);
        const UPath& constant = path;
        for (uint64_t i = path.size(); i < UPath::maxDepth; ++i)
            ASSERT_EQ(constant[i], 0u) << i;
        const UPath copy(path);
        path.size(100);
        for (uint64_t i = copy.size(); i < UPath::maxDepth; ++i) {
            ASSERT_EQ(path[i], 0u) << i;
            ASSERT_EQ(copy[i], 0u) << i;
        }
    }
}

TEST(CNumericPathStorage, ElementsAfterTheDepthTravelWithCopiesAndAssignments) {
    const uint64_t depths[] = {0, 1, 7, 8, 9, 50, 99};
    for (uint64_t depth : depths) {
        SCOPED_TRACE(depth);
        const UPath source = shortenedFull(depth);
        const std::string expected = allElements(shortenedFull(100));
        EXPECT_EQ(allElements(source), expected);
        UPath copied(source);
        EXPECT_EQ(allElements(copied), expected);
        UPath assigned("5/5/5", '/');
        assigned = source;
        EXPECT_EQ(allElements(assigned), expected);
        EXPECT_EQ(assigned.size(), depth);
        copied.size(100);
        EXPECT_EQ(copied, shortenedFull(100));
    }
}

TEST(CNumericPathStorage, ElementsSetFarBeyondTheDepthReadBackAndTheRestReadZero) {
    UPath path("1/2", '/');
    path[97] = 42;
    EXPECT_EQ(path.size(), 2u);
    const UPath copy(path);
    EXPECT_EQ(copy[97], 42u);
    EXPECT_EQ(copy[50], 0u);
    EXPECT_EQ(copy[99], 0u);
    path.size(98);
    EXPECT_EQ(path.back(), 42u);
    EXPECT_EQ(path.string().substr(0, 8), "1/2/0/0/");
    path.pop_back();
    path.push_back(9);
    EXPECT_EQ(path[97], 9u);
}

TEST(CNumericPathStorage, AppendingToItselfAndFillingToTheLimit) {
    UPath path("1/2/3", '/');
    for (int i = 0; i < 5; ++i)
        path += path; // 3, 6, 12, 24, 48, 96
    EXPECT_EQ(path.size(), 96u);
    for (uint64_t i = 0; i < path.size(); ++i)
        ASSERT_EQ(path[i], i % 3 + 1) << i;
    EXPECT_THROW(path += path, qel::CException);
    EXPECT_EQ(path.size(), 96u);
    path += UPath("4/5/6/7", '/');
    EXPECT_EQ(path.size(), 100u);
    EXPECT_EQ(path.back(), 7u);
    const UPath relative = path.relativePath(path.parent().parent());
    EXPECT_EQ(relative.string(), "6/7");
    EXPECT_EQ(relative[2], 0u);
}

} // namespace
