// class_a/security/tests/CUserAccessTokenTest.cpp
#include "class_a/security/CUserAccessToken.h"

#include "class_a/security/CSecurityException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using qel::CAccessRights;
using qel::CAccessToken;
using qel::CDomainID;
using qel::CException;
using qel::CSecurityException;
using qel::CTableRights;
using qel::CTableRightsEntry;
using qel::CUserAccessToken;
using qel::test::expectFailure;

namespace {

// Checks that a token's domain set, its table rights and its administrator flag agree after rights
// are added, removed, replaced or copied. The tests work through the token's public methods and
// then compare its views: domain ids, table rights and text. expectInStep holds the rule that ties
// these together. Rights are bit masks: 1 prints as read, 3 as read,write, and 15 adds execute and
// create. The last tests cover the base token's refusal of text, the password mask and the copying
// of security exceptions.
const CDomainID kAdmins = CDomainID::administrators();
const CDomainID kFive(5);
const CDomainID kSix(6);

// Collects the ids into an ordered set, so that a comparison does not depend on the order in which
// domains were added.
std::set<int32_t> domainIds(const CUserAccessToken& token) {
    std::set<int32_t> ids;
    for (const CDomainID& d : token.domains())
        ids.insert(d.id());
    return ids;
}

// The domain set must name exactly the domains with table rights, and the administrator flag
// must follow the Administrators entry.
void expectInStep(const CUserAccessToken& token) {
    std::set<int32_t> withRights;
    for (const auto& entry : token.tableRights())
        withRights.insert(entry.first.id());
    // Compares both directions at once: a domain without rights fails the test just as rights
    // without a domain do.
    EXPECT_EQ(domainIds(token), withRights);
    EXPECT_EQ(token.tableRights().administrator(), token.tableRights().contains(kAdmins));
}

TEST(CUserAccessTokenBuild, ConstructorsAddTheirRights) {
    const CUserAccessToken empty;
    EXPECT_TRUE(empty.domains().empty());
    EXPECT_EQ(empty.string(), "");

    // An entry carries tables and rights but no domain; the constructor pairs it with domain 5.
    CTableRightsEntry entry;
    entry.add("qel_domains", 1);
    const CUserAccessToken byEntry(kFive, entry);
    EXPECT_EQ(byEntry.string(), "5::qel_domains:read,");
    expectInStep(byEntry);

    const CUserAccessToken byTable(kSix, "*", CAccessRights(3));
    EXPECT_EQ(byTable.string(), "6::*:read,write,");
    // The star stands for tables, not for power: rights on "*" in domain 6 do not raise the
    // administrator flag.
    EXPECT_FALSE(byTable.tableRights().administrator());
    expectInStep(byTable);
}

TEST(CUserAccessTokenText, EndsEveryEntryWithACommaAndJoinsByDoubleSlash) {
    CUserAccessToken token;
    token.addTableRights(kFive, "qel_roles", CAccessRights(3));
    token.addTableRights(kFive, "qel_domains", 1);
    token.addTableRights(kAdmins, "*", CAccessRights(15));
    // Domain 5 was added before 0, and qel_roles before qel_domains, yet both levels come out
    // sorted. The comma closes a domain's whole entry, so none follows "read" before the single
    // slash.
    EXPECT_EQ(token.string(),
              "0::*:read,write,execute,create,//5::qel_domains:read/qel_roles:read,write,");
    EXPECT_EQ(token.toString(), token.string());
    // the table-rights text is a different form
    EXPECT_EQ(token.tableRights().toString(),
              "0::*:read,write,execute,create//5::qel_domains:read/qel_roles:read,write//");
}

TEST(CUserAccessTokenText, IsNeverParsed) {
    CUserAccessToken token(kFive, "*", CAccessRights(1));
    const auto e = expectFailure([&] { token.fromString("5::*:read,"); },
                                 "Cannot de-serialize a security access token from text.",
                                 "Unsupported operation.");
    // The reported method is the string method, although fromString was called.
    EXPECT_EQ(e.method(), "CUserAccessToken::string");
    EXPECT_EQ(e.module(), "security");
    // The refused call must leave the rights as they were.
    EXPECT_EQ(token.string(), "5::*:read,");
}

TEST(CUserAccessTokenAdministrator, FollowsTheAdministratorsEntry) {
    CUserAccessToken token;
    token.addTableRights(kFive, "qel_domains", 1);
    // Neither domain 6 nor qel_roles has been granted, so the later success of this same question
    // can come from the flag alone.
    EXPECT_FALSE(token.tableRights().hasAccess(kSix, "qel_roles"));
    token.addTableRights(kAdmins, "qel_domains", 1);
    EXPECT_TRUE(token.tableRights().administrator());
    EXPECT_TRUE(token.tableRights().hasAccess(kSix, "qel_roles"));

    // Removing the Administrators entry takes the all-powerful flag with it.
    EXPECT_TRUE(token.removeDomain(kAdmins)); // it was in the domain set
    EXPECT_FALSE(token.tableRights().contains(kAdmins));
    // The Administrators id is 0; after the removal just 5 remains.
    EXPECT_EQ(domainIds(token), (std::set<int32_t>{5}));
    EXPECT_FALSE(token.tableRights().administrator());
    EXPECT_FALSE(token.tableRights().hasAccess(kSix, "qel_roles"));
    // Domain 5 keeps its own grant, which shows that the earlier access did not replace it.
    EXPECT_TRUE(token.tableRights().hasAccess(kFive, "qel_domains"));
    expectInStep(token);
}

TEST(CUserAccessTokenAdministrator, EveryWayOfLosingTheEntryClearsTheFlag) {
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so each converts to this plain function pointer.
        void (*remove)(CUserAccessToken&);
    };
    const Case cases[] = {
        {"removeTableRights bits",
         [](CUserAccessToken& t) { t.removeTableRights(kAdmins, "t", 1); }},
        {"removeTableRights rights",
         [](CUserAccessToken& t) { t.removeTableRights(kAdmins, "t", CAccessRights(1)); }},
        {"removeTable", [](CUserAccessToken& t) { t.removeTable(kAdmins, "t"); }},
        {"removeDomain", [](CUserAccessToken& t) { t.removeDomain(kAdmins); }},
        {"clear", [](CUserAccessToken& t) { t.clear(); }},
        {"setTableRights",
         [](CUserAccessToken& t) {
             CTableRights flaggedOnly; // a flag without an entry is not taken over
             // Raises the flag without an entry for domain 0. After the replacement the token
             // holds domain 6 alone, so the flag must be down.
             flaggedOnly.setAdministrator();
             flaggedOnly.add(kSix, "t", 1);
             t.setTableRights(flaggedOnly);
         }},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh token whose one administrator right is read on "t"; taking
        // that single bit removes the whole entry.
        CUserAccessToken token(kAdmins, "t", CAccessRights(1));
        // Stops the test if the flag was not up to begin with, since its absence later would then
        // prove nothing.
        ASSERT_TRUE(token.tableRights().administrator()) << c.name;
        c.remove(token);
        EXPECT_FALSE(token.tableRights().administrator()) << c.name;
        // Domain 9 has no rights of its own, so access here could come just from a leftover flag.
        EXPECT_FALSE(token.tableRights().hasAccess(CDomainID(9), "t")) << c.name;
        expectInStep(token);
    }
}

TEST(CUserAccessTokenAdministrator, StaysWhileTheEntryHasRightsLeft) {
    CUserAccessToken token(kAdmins, "a", CAccessRights(3));
    token.addTableRights(kAdmins, "b", 1);
    // Table "a" loses both its bits, but "b" still holds read, so the entry and with it the flag
    // survive.
    EXPECT_TRUE(token.removeTableRights(kAdmins, "a", 3));
    EXPECT_TRUE(token.tableRights().administrator());
    // administrators pass the gate for every domain; 6 was never in the domain set
    EXPECT_FALSE(token.removeTable(kSix, "x"));
    EXPECT_TRUE(token.tableRights().administrator());
    expectInStep(token);
}

TEST(CUserAccessTokenRemove, WithoutAccessChangesNothing) {
    CUserAccessToken token(kFive, "qel_domains", CAccessRights(3));
    const std::string before = token.string();
    // Both overloads are tried, plain bits and CAccessRights, against a domain without an entry.
    EXPECT_FALSE(token.removeTableRights(kSix, "qel_domains", 1));
    EXPECT_FALSE(token.removeTableRights(kSix, "qel_domains", CAccessRights(1)));
    // Here the domain has an entry, but not for this table.
    EXPECT_FALSE(token.removeTableRights(kFive, "qel_roles", 1));
    EXPECT_FALSE(token.removeTable(kSix, "qel_domains"));
    EXPECT_EQ(token.string(), before);
    expectInStep(token);
}

TEST(CUserAccessTokenRemove, TheLastTableTakesTheDomainAlong) {
    CUserAccessToken token(kFive, "a", CAccessRights(3));
    token.addTableRights(kFive, "b", 1);
    token.addTableRights(kSix, "a", 1);
    // Domain 5 still holds "b", so it must stay in the set.
    EXPECT_TRUE(token.removeTableRights(kFive, "a", CAccessRights(3)));
    EXPECT_EQ(domainIds(token), (std::set<int32_t>{5, 6}));
    // The result tells whether the domain was in the set before the removal, not whether it is
    // there now.
    EXPECT_TRUE(token.removeTable(kFive, "b")); // domain 5 was still in the set
    EXPECT_EQ(domainIds(token), (std::set<int32_t>{6}));
    EXPECT_FALSE(token.tableRights().contains(kFive));
    // Reports whether the domain still has table rights: 5 lost its last table above, 6 still has
    // "a".
    EXPECT_FALSE(token.syncDomain(kFive)); // no longer there
    EXPECT_TRUE(token.syncDomain(kSix));
    EXPECT_TRUE(token.removeTableRights(kSix, "a", 1));
    EXPECT_TRUE(token.domains().empty());
    expectInStep(token);
}

TEST(CUserAccessTokenRemove, ClearEmptiesTheToken) {
    CUserAccessToken token(kFive, "a", CAccessRights(3));
    token.addTableRights(kAdmins, "*", 15);
    token.clear();
    EXPECT_EQ(token.string(), "");
    EXPECT_TRUE(token.domains().empty());
    EXPECT_TRUE(token.tableRights().empty());
}

TEST(CUserAccessTokenCopy, RefreshesTheDomainSet) {
    CUserAccessToken source(kFive, "a", CAccessRights(1));
    // Puts 8 and 9 in the domain set without table rights, so the set is out of step until
    // setTableRights rebuilds it as 0 and 6.
    source.setDomainList({CDomainID(8), CDomainID(9)});
    // Table rights set on their own bring the domain set back in step.
    CTableRights rights;
    rights.add(kSix, "b", 2);
    rights.add(kAdmins, "c", 4);
    source.setTableRights(rights);
    expectInStep(source);
    EXPECT_EQ(domainIds(source), (std::set<int32_t>{0, 6}));

    const CUserAccessToken copy(source);
    EXPECT_EQ(copy.string(), source.string());
    EXPECT_EQ(domainIds(copy), (std::set<int32_t>{0, 6}));
    EXPECT_EQ(copy.domainList().size(), 2u);
    expectInStep(copy);

    // Starts with a domain and table of its own, so that an assignment that merged instead of
    // replacing would show 5 in the ids.
    CUserAccessToken assigned(kFive, "z", CAccessRights(8));
    assigned = source;
    EXPECT_EQ(assigned.string(), source.string());
    EXPECT_EQ(domainIds(assigned), (std::set<int32_t>{0, 6}));
    EXPECT_EQ(assigned.domainList().size(), 2u);
    expectInStep(assigned);
}

TEST(CUserAccessTokenCreateRights, AsksEveryDomainIncludingStar) {
    CUserAccessToken token(kFive, "a", CAccessRights(1));
    EXPECT_EQ(token.createRights("a"), 0);
    // The create bit sits in another domain and under the star, yet it must count for "a" and for
    // a table named nowhere.
    token.addTableRights(kSix, "*", CAccessRights(8));
    EXPECT_EQ(token.createRights("a"), 8);
    EXPECT_EQ(token.createRights("other"), 8);
    // 9 is create (8) plus read (1); the answer keeps just the create bit.
    CUserAccessToken own(kFive, "a", CAccessRights(9));
    EXPECT_EQ(own.createRights("a"), 8);
    EXPECT_EQ(own.createRights("b"), 0);
}

// The smallest concrete token: it leaves the text methods to the base class, whose refusal is
// tested below.
class BareToken : public CAccessToken {
public:
    void clear() override {}
    void refresh() override {}
};

TEST(CAccessTokenText, IsRefusedByTheBase) {
    BareToken token;
    auto e = expectFailure([&] { token.toString(); }, "Invalid method call.", "Wrong subclass.");
    EXPECT_EQ(e.method(), "CAccessToken::string");
    e = expectFailure([&] { token.fromString("x"); }, "Invalid method call.", "Wrong subclass.");
    EXPECT_EQ(e.module(), "security");
}

TEST(CAccessTokenPasswordMask, IsTenAsterisks) {
    EXPECT_EQ(CAccessToken::passwordMask(), "**********");
}

TEST(CSecurityException, CopiesAnExceptionAndClonesAsItself) {
    CException base;
    base.setMessage(qel::CMessage("Commit refused."));
    base.setMethod("Some::commit");
    base.setLine(12);
    // Built from the base type, so message, method and line must be carried over one by one into
    // the new object.
    const CSecurityException e(base);
    EXPECT_EQ(e.message().format(), "Commit refused.");
    EXPECT_EQ(e.method(), "Some::commit");
    EXPECT_EQ(e.line(), 12);
    // The clone belongs to the caller, hence the unique_ptr.
    const std::unique_ptr<CException> copy(e.clone());
    // A clone cut down to CException would fail this cast, and a handler for security exceptions
    // would then miss it.
    EXPECT_NE(dynamic_cast<CSecurityException*>(copy.get()), nullptr);
    EXPECT_EQ(copy->method(), "Some::commit");
}

} // namespace
