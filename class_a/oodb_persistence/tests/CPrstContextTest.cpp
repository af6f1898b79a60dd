// class_a/oodb_persistence/tests/CPrstContextTest.cpp
#include "class_a/oodb_persistence/CPrstContext.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace qel;

using qel::CPrstContext;

namespace {

const std::string kPool = "CPrstAddressPool4";
const std::string kAccount = "CPrstDeviceAccount";

std::string kept(const CPrstContext& context, const std::string& className, int32_t oid) {
    const std::string* name = context.keptName(className, oid);
    return name == nullptr ? "<none>" : *name;
}

TEST(CPrstContextNames, AreKeptByClassAndIdOnlyWhileAsked) {
    CPrstContext context(nullptr);
    context.keepName(kPool, 1616, "office");
    EXPECT_EQ(kept(context, kPool, 1616), "<none>");

    context.keepNames(true);
    context.keepName(kPool, 1616, "office");
    // Two tables' ids are often equal: the same id of another class is another name.
    context.keepName(kAccount, 1616, "cable-modem");
    // A name read again later is given as the one read first.
    EXPECT_EQ(context.keepName(kPool, 1616, "renamed"), "office");
    EXPECT_EQ(kept(context, kPool, 1616), "office");
    EXPECT_EQ(kept(context, kAccount, 1616), "cable-modem");
    EXPECT_EQ(kept(context, kPool, 1632), "<none>");

    // A copy of the context keeps none, nor does the original once names are no longer kept.
    CPrstContext copy(context);
    EXPECT_FALSE(copy.keepsNames());
    EXPECT_EQ(kept(copy, kPool, 1616), "<none>");
    copy = context;
    EXPECT_EQ(kept(copy, kPool, 1616), "<none>");
    context.keepNames(false);
    EXPECT_EQ(kept(context, kPool, 1616), "<none>");
    context.keepNames(true);
    EXPECT_EQ(kept(context, kPool, 1616), "<none>");
}

// A server with a device account for each of its clients names a million accounts in a copy.
TEST(CPrstContextNames, KeepAtMostTheirLimitForEachClass) {
    CPrstContext context(nullptr);
    context.keepNames(true);
    const auto limit = static_cast<int32_t>(CPrstContext::kNamesKeptPerClass);
    for (int32_t i = 0; i < limit + 100; ++i)
        context.keepName(kAccount, (i + 101) * 16, "device-" + std::to_string(i));
    EXPECT_EQ(kept(context, kAccount, 101 * 16), "device-0");
    EXPECT_EQ(kept(context, kAccount, (limit + 100) * 16), "device-" + std::to_string(limit - 1));
    EXPECT_EQ(kept(context, kAccount, (limit + 101) * 16), "<none>");
    EXPECT_EQ(kept(context, kAccount, (limit + 199) * 16), "<none>");
    // A full class leaves the others their own room.
    context.keepName(kPool, 101 * 16, "office");
    EXPECT_EQ(kept(context, kPool, 101 * 16), "office");
}

} // namespace

// The contexts of a copy's threads keep one store: each name is the one the first read, and
// a name given back stays valid while the others keep adding theirs.
TEST(CPrstContextNames, SharedByContextsOnSeveralThreadsAreTheFirstRead) {
    CPrstContext first(nullptr);
    first.keepNames(true);
    CPrstContext second(nullptr);
    second.shareNames(first);
    EXPECT_TRUE(second.keepsNames());
    EXPECT_EQ(second.keepName(kPool, 1616, "office"), "office");
    EXPECT_EQ(kept(first, kPool, 1616), "office");
    EXPECT_EQ(first.keepName(kPool, 1616, "renamed"), "office");
    const std::string* office = first.keptName(kPool, 1616);
    ASSERT_NE(office, nullptr);

    std::vector<std::thread> threads;
    std::vector<std::vector<std::string>> given(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            CPrstContext mine(nullptr);
            mine.shareNames(first);
            for (int32_t i = 0; i < 2000; ++i)
                given[t].push_back(mine.keepName(kAccount, (i + 101) * 16,
                                                 "t" + std::to_string(t) + "-" +
                                                     std::to_string(i)));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int32_t i = 0; i < 2000; ++i) {
        const std::string name = kept(second, kAccount, (i + 101) * 16);
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(given[t][i], name) << i;
    }
    EXPECT_EQ(*office, "office");
    // One that stops keeping leaves the others theirs.
    first.keepNames(false);
    EXPECT_EQ(kept(second, kPool, 1616), "office");
}
