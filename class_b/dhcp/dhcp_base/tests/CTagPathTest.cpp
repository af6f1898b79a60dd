// class_b/dhcp/dhcp_base/tests/CTagPathTest.cpp
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using qel::test::expectFailure;

namespace {

// Checks how tag paths and vendor ids are read, printed, compared, limited and taken apart, with
// no catalogue behind them. Most results are compared as the text a path writes. Operations that
// must be refused run inside expectFailure with their two message texts, and the depth tests then
// check that the path kept its old elements.
TEST(CTagPathText, ReadsAndWritesTheTextForms) {
    struct Case {
        const char* text;
        const char* written;
        uint64_t depth;
    } const cases[] = {
        {"", "", 0},          {"/", "", 0},
        {"1//2", "1/2", 2},   {"/1/2", "1/2", 2},
        {"1/2/", "1/2", 2},   {"1/0x10/010/'A'", "1/16/8/65", 4},
        {" 7 ", "7", 1},      {"\"8\"", "8", 1},
        {"abc", "0", 1},      {"43/65536/2", "43/0x10000/2", 3},
        {"-256", "0xffffff00", 1},
    };
    // Empty components are dropped, so "1//2" has depth 2. 0x10 reads as 16, 010 as octal 8 and
    // 'A' as 65, while "abc" still yields one element, 0.
    for (const auto& c : cases) {
        const CTagPath path(c.text);
        EXPECT_EQ(path.string(), c.written) << c.text;
        EXPECT_EQ(path.depth(), c.depth) << c.text;
        EXPECT_EQ(CTagPath(path.string()), path) << c.text;
    }
    EXPECT_EQ(CVendorID::unassigned.string(), "0x7fffffff");
    EXPECT_EQ(CVendorID("-2").string(), "-2");
    EXPECT_EQ(CVendorID::standard.string(), "0");
}

TEST(CTagPathOrder, ComparesElementsThenDepth) {
    EXPECT_LT(CTagPath("1/2"), CTagPath("1/2/0"));
    // The second element decides, 2 before 3, so the deeper path sorts first.
    EXPECT_LT(CTagPath("1/2/0"), CTagPath("1/3"));
    EXPECT_LT(CTagPath(5u), CTagPath(4294967040u));
    EXPECT_LT(CVendorID(-1), CVendorID(0));
    EXPECT_FALSE(CTagPath("1/2") < CTagPath("1/2"));
}

TEST(CTagPathLimits, RefusesMoreThanOneHundredElements) {
    CTagPath path;
    for (uint32_t i = 0; i < 100; ++i)
        path.push_back(i);
    expectFailure([&] { path.push_back(100); }, "Cannot append to numeric path.",
                  "Depth 101 is larger than the maximum allowed depth of 100.");
    EXPECT_EQ(path.depth(), 100u);

    CTagPath fifty, sixty;
    for (uint32_t i = 0; i < 50; ++i)
        fifty.push_back(i);
    for (uint32_t i = 0; i < 60; ++i)
        sixty.push_back(i);
    // The sum would be 110 elements. The refusal must leave the left side at 50, not filled up to
    // 100.
    expectFailure([&] { fifty += sixty; }, "Cannot concatenate two numeric paths.",
                  "Maximum path depth of 100 exceeded.");
    EXPECT_EQ(fifty.depth(), 50u);

    CTagPath one(7u);
    // An index beyond the depth but below 100 reads as 0 instead of failing.
    EXPECT_EQ(one[99], 0u);
    expectFailure([&] { (void)one[100]; }, "Cannot reference numeric path element.",
                  "Path index 100 exceeds maximum path elements of 99.");
}

TEST(CTagPathParts, ParentRelativePathBackAndPopBack) {
    const CTagPath path("43/1/5");
    EXPECT_EQ(path.parent().string(), "43/1");
    EXPECT_EQ(path.back(), 5u);
    EXPECT_EQ(path.relativePath(CTagPath("43")).string(), "1/5");
    EXPECT_TRUE(path.isChildOf(CTagPath("43")));
    EXPECT_FALSE(path.isChildOf(path));
    for (const char* base : {"43/1/5", "44"})
        expectFailure([&] { path.relativePath(CTagPath(base)); },
                      "Cannot determine relative path.",
                      std::string("Path '43/1/5' is not a child of path '") + base + "'.");
    CTagPath empty;
    // Popping an empty path does nothing.
    empty.pop_back();
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(empty.parent().empty());
    EXPECT_EQ((CTagPath(43u) + 1u).string(), "43/1");
    EXPECT_EQ((CVendorID(311) + CVendorID(2)).string(), "311/2");
}

} // namespace
