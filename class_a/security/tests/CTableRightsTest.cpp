// class_a/security/tests/CTableRightsTest.cpp
#include "class_a/security/CTableRights.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using qel::CAccessRights;
using qel::CDomainID;
using qel::CTableRights;
using qel::CTableRightsEntry;
using qel::test::expectFailure;

namespace {

// Covers rights kept per domain, each domain holding a table entry of its own, and the
// administrator flag that lies above both. Changes go down to the domain's entry, and a domain
// whose last table goes is removed as well. Questions come in two kinds: has() looks only at what
// is stored, while hasAccess() also honours the flag. Several results are compared through
// toString(), which shows domains and tables in a fixed order.
const CDomainID kAdmins = CDomainID::administrators();
const CDomainID kFive(5);
const CDomainID kSix(6);

TEST(CTableRightsLookup, HasNeedsTheDomainAndTheTableOrStar) {
    CTableRights rights;
    rights.add(kFive, "qel_domains", 1);
    rights.add(kSix, "*", CAccessRights(3));
    EXPECT_TRUE(rights.contains(kFive));
    EXPECT_FALSE(rights.contains(kAdmins));
    EXPECT_TRUE(rights.has(kFive, "qel_domains"));
    // Domain 5 names one table and has no "*", so other tables are not found there. Domain 6 holds
    // just "*", which covers any name.
    EXPECT_FALSE(rights.has(kFive, "qel_roles"));
    EXPECT_TRUE(rights.has(kSix, "qel_roles"));
    EXPECT_FALSE(rights.has(kAdmins, "*"));
    EXPECT_TRUE(rights.hasAccess(kFive));
    EXPECT_FALSE(rights.hasAccess(kAdmins));
    EXPECT_TRUE(rights.hasAccess(kSix, "anything"));
    EXPECT_FALSE(rights.hasAccess(kFive, "qel_roles"));
    EXPECT_EQ(rights[kSix]["qel_roles"].value(), 3);
}

// The kind given to a domain ID takes no part in the key. Both calls reach domain 5, and their
// tables end up side by side in one entry.
TEST(CTableRightsLookup, DomainsAreKeyedByIdAlone) {
    CTableRights rights;
    rights.add(CDomainID(5, CDomainID::Device), "a", 1);
    rights.add(CDomainID(5, CDomainID::UserRole), "b", 2);
    EXPECT_EQ(rights.toString(), "5::a:read/b:write//");
    EXPECT_TRUE(rights.contains(CDomainID(5, CDomainID::UserRole)));
}

TEST(CTableRightsLookup, AnAbsentDomainThrowsWithItsId) {
    CTableRights rights;
    const auto e = expectFailure([&] { rights[CDomainID(-7)]; },
                                 "Unable to find table rights for domain ID -7.",
                                 "Table rights do not exist.");
    EXPECT_EQ(e.method(), "CTableRights::operator[]");
    EXPECT_EQ(e.module(), "security");
    EXPECT_EQ(e.object(), &rights);
    const CTableRights& constant = rights;
    // The const overload must throw the same message and not create the domain.
    expectFailure([&] { constant[kFive]; }, "Unable to find table rights for domain ID 5.",
                  "Table rights do not exist.");
}

TEST(CTableRightsAdministrator, FlagGivesAccessToEveryDomainAndTable) {
    CTableRights rights;
    rights.setAdministrator();
    EXPECT_TRUE(rights.administrator());
    EXPECT_TRUE(rights.hasAccess(kSix));
    EXPECT_TRUE(rights.hasAccess(kSix, "qel_domains"));
    // The flag adds no stored rights, so has() stays false while hasAccess() is true.
    EXPECT_FALSE(rights.has(kSix, "qel_domains"));
    // clear() drops the stored rights and leaves the flag, which takes its own call to remove.
    rights.clear();
    EXPECT_TRUE(rights.administrator());
    rights.clearAdministrator();
    EXPECT_FALSE(rights.hasAccess(kSix));

    CTableRights flagged;
    flagged.setAdministrator();
    CTableRights plain;
    // Assignment and copy construction carry the flag, so a copy of an administrator's rights is
    // an administrator's too.
    plain = flagged;
    EXPECT_TRUE(plain.administrator());
    EXPECT_TRUE(CTableRights(plain).administrator());
}

TEST(CTableRightsChanges, SetReplacesAndAddMerges) {
    CTableRights rights;
    CTableRightsEntry first;
    first.add("a", 1);
    first.add("b", 2);
    rights.add(kFive, first);
    CTableRightsEntry second;
    second.add("b", 4);
    rights.add(kFive, second);
    // b joins 2 and 4 while a is kept. The set() that follows replaces the whole domain entry, so
    // a disappears.
    EXPECT_EQ(rights[kFive].toString(), "a:read/b:write,execute");
    rights.set(kFive, second);
    EXPECT_EQ(rights[kFive].toString(), "b:execute");
    second.add("c", 8); // the stored entry is a copy
    EXPECT_EQ(rights[kFive].toString(), "b:execute");
}

// An emptied domain must not stay behind, or contains() and hasAccess() for the bare domain would
// still answer true.
TEST(CTableRightsChanges, RemovingTheLastTableRemovesTheDomain) {
    CTableRights rights;
    rights.add(kFive, "a", 3);
    rights.add(kFive, "b", 1);
    EXPECT_TRUE(rights.remove(kFive, "a"));
    EXPECT_TRUE(rights.contains(kFive));
    EXPECT_TRUE(rights.removeRights(kFive, "b", 1));
    EXPECT_FALSE(rights.contains(kFive));
    EXPECT_FALSE(rights.remove(kFive, "b"));
    EXPECT_FALSE(rights.remove(kFive));

    rights.add(kSix, "a", 3);
    // True here means that the table was found, not that bits were removed: 3 lacks bit 4 of the
    // requested 6, so the rights stay at 3.
    EXPECT_TRUE(rights.removeRights(kSix, "a", CAccessRights(6))); // has, though nothing changed
    EXPECT_EQ(rights[kSix]["a"].value(), 3);
    EXPECT_TRUE(rights.removeRights(kSix, "a", CAccessRights(3)));
    EXPECT_FALSE(rights.contains(kSix));
    EXPECT_FALSE(rights.removeRights(kSix, "a", 1));
}

// The result follows the lookup, which "*" satisfies, so remove() returns true although no entry
// is erased. Callers can't take true as proof of a change.
TEST(CTableRightsChanges, RemovingATableCoveredByStarRemovesNothing) {
    CTableRights rights;
    rights.add(kFive, "*", 1);
    EXPECT_TRUE(rights.remove(kFive, "qel_domains"));
    EXPECT_EQ(rights.toString(), "5::*:read//");
    EXPECT_TRUE(rights.remove(kFive));
    EXPECT_TRUE(rights.empty());
}

// A single slash separates tables and a double one closes each domain, the last included. Domains
// are ordered by number, so -1 comes before 0, the administrators, and 5. A domain whose only
// table holds 0 is still listed.
TEST(CTableRightsText, EveryDomainEndsWithDoubleSlash) {
    CTableRights rights;
    EXPECT_EQ(rights.toString(), "");
    rights.add(kFive, "qel_domains", 1);
    rights.add(kAdmins, "*", 15);
    rights.add(CDomainID(-1), "x", 0);
    EXPECT_EQ(rights.toString(),
              "-1::x:none//0::*:read,write,execute,create//5::qel_domains:read//");
}

} // namespace
