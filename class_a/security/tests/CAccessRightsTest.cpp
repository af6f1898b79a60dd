// class_a/security/tests/CAccessRightsTest.cpp
#include "class_a/security/CAccessRights.h"

#include <gtest/gtest.h>

#include <cstdint>

using qel::CAccessRights;

namespace {

// The start value matters because parsing adds to what the object already holds; bits is the value
// expected afterwards.
struct ParseCase {
    const char* text;
    int32_t start;
    int32_t bits;
};
// clang-format off
const ParseCase kParses[] = {
    {"R,W", 0, 3},
    {" execute", 0, 4},
    {"*", 0, 15},
    {"all", 0, 15},
    {"A", 0, 15},
    {"read,none,write", 0, 1},     // "none" ends the list
    {"none", 0, 0},
    {"n,read", 0, 0},
    {"unknown", 0, 0},
    {"readwrite", 0, 0},
    {"read ,write", 0, 2},         // a trailing blank stays part of the item
    {"\tread", 0, 0},              // only blanks are trimmed
    {"read, write", 0, 3},
    {"x,c", 0, 12},
    {"CREATE,Execute,wRiTe", 0, 14},
    {"read,,write,", 0, 3},
    {"", 0, 0},
    {"", 5, 5},                    // an empty text leaves the value alone
    {"write", 1, 3},               // bits are ORed in, not replacing
    {"none", 16, 16},
};
// clang-format on

TEST(CAccessRightsFromString, OrsTheNamedBitsIntoTheValue) {
    // Starting from 1, "write" gives 1 | 2 = 3. "none" stops the parsing but clears nothing, so 16
    // stays 16, and "n,read" never gets to its second item. Unknown items are skipped without an
    // error, which is why "read ,write" yields just 2.
    for (const auto& c : kParses) {
        CAccessRights rights(c.start);
        rights.fromString(c.text);
        EXPECT_EQ(rights.value(), c.bits) << '"' << c.text << "\" from " << c.start;
    }
}

struct WriteCase {
    int32_t bits;
    const char* text;
};
// Zero alone is written as "none"; 16 is not zero but has no name, so its text is empty. 17 is 16
// + 1 and loses the 16, while -1 has all bits set and lists the four names.
const WriteCase kWrites[] = {
    {0, "none"},
    {15, "read,write,execute,create"},
    {12, "execute,create"},
    {9, "read,create"},
    {2, "write"},
    {16, ""}, // bits without a name are not written
    {17, "read"},
    {-1, "read,write,execute,create"},
};

// The names come in ascending bit order, 1, 2, 4, 8, which keeps the text comparable.
TEST(CAccessRightsToString, NamesTheSetBitsInFixedOrder) {
    for (const auto& c : kWrites)
        EXPECT_EQ(CAccessRights(c.bits).toString(), c.text) << c.bits;
}

TEST(CAccessRightsText, EveryNamedSetSurvivesARoundTrip) {
    // The loop stops at 15 because higher bits are dropped from the text and could not come back.
    // Zero makes the trip as "none".
    for (int32_t bits = 0; bits <= 15; ++bits) {
        CAccessRights read(0);
        read.fromString(CAccessRights(bits).toString());
        EXPECT_EQ(read.value(), bits) << CAccessRights(bits).toString();
    }
}

struct AllowCase {
    int32_t held;
    int32_t requested;
    bool allowed;
};
// One common bit is enough: 3 and 6 share 2, so the answer is yes, and 5 allows 15 although it
// lacks 2 and 8. A request of 0 is granted just to a holder of 0.
const AllowCase kAllows[] = {
    {0, 0, true},  {1, 0, false}, {15, 0, false}, {3, 6, true},   {3, 4, false},
    {0, 1, false}, {15, 8, true}, {8, 7, false},  {16, 16, true}, {5, 15, true},
};

TEST(CAccessRightsAllows, IsAnyOfAndZeroAsksForNoRightsAtAll) {
    for (const auto& c : kAllows)
        EXPECT_EQ(CAccessRights(c.held).allows(c.requested), c.allowed)
            << c.held << " requested " << c.requested;
}

TEST(CAccessRightsChanges, AddRemoveAndClearWorkOnTheWholeValue) {
    CAccessRights rights(CAccessRights::All);
    // Removing 0 takes nothing away. The values then run 15, 9 after dropping 6, 8 after dropping
    // 1, and 8 + 32 + 2 = 42.
    rights.remove(0);
    EXPECT_EQ(rights.value(), 15);
    rights.remove(CAccessRights(0));
    EXPECT_EQ(rights.value(), 15);
    rights.remove(CAccessRights(6));
    EXPECT_EQ(rights.value(), 9);
    rights.remove(1);
    EXPECT_EQ(rights.value(), 8);
    rights.add(32);
    rights.add(CAccessRights(2));
    EXPECT_EQ(rights.value(), 42);
    rights.clear();
    EXPECT_EQ(rights.value(), 0);
    rights = 7;
    EXPECT_EQ(rights.value(), 7);
    rights.set(1);
    EXPECT_EQ(rights.value(), 1);
    // value() hands out a reference on a non-const object, so assigning through it changes the
    // rights.
    rights.value() = 4;
    EXPECT_EQ(rights.value(), 4);
    rights = CAccessRights(11);
    EXPECT_EQ(rights.value(), 11);
}

TEST(CAccessRightsOperators, CombineWithoutTouchingTheOperands) {
    const CAccessRights a(3);
    const CAccessRights b(6);
    EXPECT_EQ((a | b).value(), 7);
    EXPECT_EQ((a & b).value(), 2);
    EXPECT_EQ(a.value(), 3);
    EXPECT_EQ(b.value(), 6);

    CAccessRights c(3);
    // Comparing addresses shows that the compound operators return the object itself and not a
    // copy. The values go 3 | 6 = 7, then 7 & 12 = 4.
    EXPECT_EQ(&(c |= b), &c);
    EXPECT_EQ(c.value(), 7);
    EXPECT_EQ(&(c &= CAccessRights(12)), &c);
    EXPECT_EQ(c.value(), 4);
}

} // namespace
