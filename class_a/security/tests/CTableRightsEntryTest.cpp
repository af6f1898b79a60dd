// class_a/security/tests/CTableRightsEntryTest.cpp
#include "class_a/security/CTableRightsEntry.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using qel::CAccessRights;
using qel::CTableRightsEntry;
using qel::test::expectFailure;

namespace {

// Pins down how rights are stored per table name, with "*" standing in for tables that have no
// entry of their own. This helper builds entries through add(), and the tests compare single
// lookups, change results or the whole content as text. Two distinctions run through them: lookups
// may fall back to "*" while changes to a named table don't, and a plain number asks for any of
// its bits while a CAccessRights asks for all of them. An entry holding 0 is also different from
// no entry.
CTableRightsEntry entryOf(const std::vector<std::pair<std::string, int32_t>>& tables) {
    CTableRightsEntry entry;
    for (const auto& [table, bits] : tables)
        entry.add(table, bits);
    return entry;
}

TEST(CTableRightsEntryLookup, FallsBackToTheStarEntry) {
    const CTableRightsEntry entry = entryOf({{"*", 1}});
    EXPECT_TRUE(entry.has("qel_domains"));
    EXPECT_FALSE(entry.contains("qel_domains"));
    EXPECT_TRUE(entry.contains("*"));
    EXPECT_EQ(entry["qel_domains"].value(), 1);
    // A number passes if one of its bits is held: 1 & 2 is 0, while 1 & 3 is 1.
    EXPECT_FALSE(entry.allows("qel_domains", 2));
    EXPECT_TRUE(entry.allows("qel_domains", 3));
}

// operator[] stops at the table's own entry, so it can report fewer rights than allows() and
// includes(), which accept a match in "*" too. The forms ending in Own leave "*" out.
TEST(CTableRightsEntryLookup, OwnEntryWinsOverStarEvenWithFewerBits) {
    const CTableRightsEntry entry = entryOf({{"*", 15}, {"qel_domains", 1}});
    EXPECT_EQ(entry["qel_domains"].value(), 1);
    EXPECT_EQ(entry["qel_roles"].value(), 15);
    // allows and includes consult "*" as well
    EXPECT_TRUE(entry.allows("qel_domains", 2));
    // The own entry holds 1 and lacks both bits of 6; the 15 under "*" supplies them.
    EXPECT_TRUE(entry.includes("qel_domains", CAccessRights(6)));
    EXPECT_FALSE(entry.includesOwn("qel_domains", CAccessRights(3)));
    EXPECT_FALSE(entry.allowsOwn("qel_domains", 2));
}

TEST(CTableRightsEntryLookup, WithoutTableOrStarThrowsNamingTheTable) {
    CTableRightsEntry entry = entryOf({{"qel_roles", 3}});
    EXPECT_FALSE(entry.has("qel_domains"));
    const auto e = expectFailure([&] { entry["qel_domains"]; },
                                 "Unable to find access rights for table 'qel_domains'.",
                                 "Table entry does not exist.");
    EXPECT_EQ(e.method(), "CTableRightsEntry::operator[]");
    EXPECT_EQ(e.module(), "security");
    EXPECT_EQ(e.severity(), 4);
    // The exception carries the address of the entry that failed, so it identifies the very
    // container searched.
    EXPECT_EQ(e.object(), &entry);
    const CTableRightsEntry& constant = entry;
    expectFailure([&] { constant["qel_domains"]; },
                  "Unable to find access rights for table 'qel_domains'.",
                  "Table entry does not exist.");
}

TEST(CTableRightsEntryLookup, ReferenceChangesTheStoredRights) {
    CTableRightsEntry entry = entryOf({{"*", 1}});
    // The reference returned for a table without its own entry is the "*" entry. Changing it
    // changes the rights of every table that falls back to it, and no entry is made for the named
    // table.
    entry["qel_domains"].add(2); // the "*" rights
    EXPECT_EQ(entry["*"].value(), 3);
    EXPECT_FALSE(entry.contains("qel_domains"));
}

// Rights held, rights wanted, and the expected answers of the any-of and the all-of test.
struct AllOfCase {
    int32_t held;
    int32_t wanted;
    bool anyOf;
    bool allOf;
};
// For 3 against 6 the shared bit is 2, so any-of holds, but bit 4 is missing, so all-of fails.
// Wanting 0 is the edge case: all-of is true, while any-of is true only if the held value is 0 as
// well.
const AllOfCase kAllOf[] = {
    {3, 6, true, false},  {3, 3, true, true}, {3, 1, true, true},  {7, 5, true, true},
    {4, 3, false, false}, {0, 0, true, true}, {1, 0, false, true}, {15, 15, true, true},
};

TEST(CTableRightsEntryTests, AllowsIsAnyOfIncludesIsAllOf) {
    for (const auto& c : kAllOf) {
        const CTableRightsEntry entry = entryOf({{"t", c.held}});
        EXPECT_EQ(entry.allowsOwn("t", c.wanted), c.anyOf) << c.held << " / " << c.wanted;
        EXPECT_EQ(entry.includesOwn("t", CAccessRights(c.wanted)), c.allOf)
            << c.held << " / " << c.wanted;
        // A missing table gives false even when 0 is wanted, so a missing entry doesn't count as
        // one holding 0.
        EXPECT_FALSE(entry.allowsOwn("u", c.wanted));
        EXPECT_FALSE(entry.includesOwn("u", CAccessRights(c.wanted)));
    }
}

TEST(CTableRightsEntryChanges, AddCreatesExactBitsSetWithZeroRemoves) {
    CTableRightsEntry entry;
    EXPECT_TRUE(entry.empty());
    // Adding 0 still creates the entry. That matters for lookups, since an own entry of 0 hides
    // the "*" rights from operator[].
    entry.add("qel_domains", 0);
    ASSERT_TRUE(entry.contains("qel_domains"));
    EXPECT_EQ(entry["qel_domains"].value(), 0);
    entry.add("qel_domains", CAccessRights(2));
    entry.add("qel_domains", 1);
    EXPECT_EQ(entry["qel_domains"].value(), 3);

    // set() replaces the bits where add() merges them, so the 3 held before is gone.
    entry.set("qel_domains", CAccessRights(8));
    EXPECT_EQ(entry["qel_domains"].value(), 8);
    entry.set("qel_domains", CAccessRights(0));
    EXPECT_FALSE(entry.contains("qel_domains"));
    // Setting 0 on a table that has no entry must not create one.
    entry.set("qel_roles", CAccessRights(0));
    EXPECT_TRUE(entry.empty());
}

// The overloads differ in their condition: with CAccessRights nothing is removed unless every bit
// is held, with a number one held bit is enough. An entry whose last bit goes is erased, so
// contains() turns false.
TEST(CTableRightsEntryChanges, RemoveRightsDiffersBetweenRightsAndBits) {
    CTableRightsEntry entry = entryOf({{"t", 3}});
    EXPECT_FALSE(entry.removeRights("t", CAccessRights(6))); // not all of them held
    EXPECT_EQ(entry["t"].value(), 3);
    // 3 & 6 is 2, so one bit matches. Clearing the bits of 6 from 3 leaves 1.
    EXPECT_TRUE(entry.removeRights("t", 6)); // one of them held
    EXPECT_EQ(entry["t"].value(), 1);
    EXPECT_FALSE(entry.removeRights("t", 4));
    EXPECT_TRUE(entry.removeRights("t", 1));
    EXPECT_FALSE(entry.contains("t"));
    EXPECT_FALSE(entry.removeRights("t", 1));

    entry = entryOf({{"t", 5}});
    EXPECT_TRUE(entry.removeRights("t", CAccessRights(5)));
    EXPECT_FALSE(entry.contains("t"));
    entry = entryOf({{"t", 5}});
    EXPECT_TRUE(entry.removeRights("t", CAccessRights(0))); // nothing asked, nothing cleared
    EXPECT_EQ(entry["t"].value(), 5);
    // As a number, 0 matches only an entry whose value is 0, so the 5 stays and the result is
    // false.
    EXPECT_FALSE(entry.removeRights("t", 0)); // the entry holds rights
    entry = entryOf({{"t", 0}});
    EXPECT_TRUE(entry.removeRights("t", 0)); // an entry at 0 goes
    EXPECT_FALSE(entry.contains("t"));
}

// Falling back here would let a change meant for one table strip the rights of many. "*" goes only
// when it is named itself.
TEST(CTableRightsEntryChanges, RemoveAndRemoveRightsIgnoreTheStarEntry) {
    CTableRightsEntry entry = entryOf({{"*", 15}});
    EXPECT_FALSE(entry.remove("qel_domains"));
    EXPECT_FALSE(entry.removeRights("qel_domains", 1));
    EXPECT_FALSE(entry.removeRights("qel_domains", CAccessRights(1)));
    EXPECT_EQ(entry["*"].value(), 15);
    EXPECT_TRUE(entry.remove("*"));
    EXPECT_TRUE(entry.empty());
}

TEST(CTableRightsEntryChanges, AddingAnEntryMergesTableByTable) {
    CTableRightsEntry entry = entryOf({{"a", 1}, {"b", 2}});
    // b becomes 2 | 4 = 6, which is write and execute, and c arrives with its 0 and is kept as
    // "none".
    entry.add(entryOf({{"b", 4}, {"c", 0}}));
    EXPECT_EQ(entry.toString(), "a:read/b:write,execute/c:none");
    // Adding an entry to itself must leave it as it is, since joining equal bits changes nothing.
    entry.add(entry);
    EXPECT_EQ(entry.toString(), "a:read/b:write,execute/c:none");
}

TEST(CTableRightsEntryText, PairsInByteOrderJoinedBySlashes) {
    EXPECT_EQ(CTableRightsEntry().toString(), "");
    EXPECT_EQ(entryOf({{"qel_domains", 3}, {"*", 1}}).toString(), "*:read/qel_domains:read,write");
    // case-sensitive byte order: upper case first
    EXPECT_EQ(entryOf({{"b", 1}, {"B", 2}, {"a", 16}}).toString(), "B:write/a:/b:read");
}

TEST(CTableRightsEntryCopies, AreIndependentValues) {
    CTableRightsEntry original = entryOf({{"a", 1}});
    CTableRightsEntry copy(original);
    CTableRightsEntry assigned;
    assigned = original;
    original.add("a", 2);
    original.add("b", 4);
    EXPECT_EQ(copy.toString(), "a:read");
    EXPECT_EQ(assigned.toString(), "a:read");
    const CTableRightsEntry& same = assigned;
    // Self-assignment goes through a reference and must keep the content.
    assigned = same;
    EXPECT_EQ(assigned.toString(), "a:read");
}

} // namespace
