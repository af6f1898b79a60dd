// class_a/security/tests/CDeviceAccessTokenTest.cpp
#include "class_a/security/CDeviceAccessToken.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using qel::CAccessRights;
using qel::CDeviceAccessToken;
using qel::CDomainID;
using qel::CException;
using qel::test::expectFailure;

namespace {

std::set<int32_t> domainIds(const CDeviceAccessToken& token) {
    std::set<int32_t> ids;
    for (const CDomainID& d : token.domains())
        ids.insert(d.id());
    return ids;
}

// The memberships must name exactly the domains of the rights table.
void expectInStep(const CDeviceAccessToken& token) {
    std::set<int32_t> withRights;
    for (const auto& entry : token.rightsTable())
        withRights.insert(entry.first.id());
    EXPECT_EQ(domainIds(token), withRights);
}

struct TextCase {
    const char* name;
    CDeviceAccessToken::RightsTable table;
    const char* text;
};

TEST(CDeviceAccessTokenText, ListsDomainsInOrderWithTheirRights) {
    const TextCase cases[] = {
        {"empty", {}, "[domain_rights=]"},
        {"one", {{CDomainID(0), CAccessRights(1)}}, "[domain_rights=0:read]"},
        {"two",
         {{CDomainID(2), CAccessRights(0)}, {CDomainID(0), CAccessRights(1)}},
         "[domain_rights=0:read/2:none]"},
        {"all and negative",
         {{CDomainID(7, CDomainID::UserRole), CAccessRights(15)},
          {CDomainID(-3), CAccessRights(6)}},
         "[domain_rights=-3:write,execute/7:read,write,execute,create]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CDeviceAccessToken token(c.table);
        EXPECT_EQ(token.string(), c.text);
        EXPECT_EQ(token.toString(), c.text);
        expectInStep(token);
    }
}

TEST(CDeviceAccessTokenText, IsNeverParsedAndTheTokenStays) {
    CDeviceAccessToken token(CDomainID(4), CAccessRights(3));
    const auto e = expectFailure([&] { token.fromString("[domain_rights=]"); },
                                 "Cannot de-serialize a security access token from text.",
                                 "Unsupported operation.");
    EXPECT_EQ(e.module(), "security");
    EXPECT_EQ(e.method(), "CDeviceAccessToken::string");
    EXPECT_EQ(e.severity(), CException::Error);
    expectFailure([&] { token.string(""); },
                  "Cannot de-serialize a security access token from text.",
                  "Unsupported operation.");
    EXPECT_EQ(token.string(), "[domain_rights=4:read,write]");
}

TEST(CDeviceAccessTokenRights, GrantRevokeAndRemoveKeepMembershipsInStep) {
    CDeviceAccessToken token;
    EXPECT_EQ(token.grantAccess(CDomainID(5), CAccessRights::Read).value(), 1);
    EXPECT_EQ(domainIds(token), std::set<int32_t>({5}));
    EXPECT_EQ(token.grantAccess(CDomainID(5), CAccessRights::Create).value(), 9);
    EXPECT_EQ(token.grantAccess(CDomainID(1), 0).value(), 0);
    EXPECT_EQ(token.string(), "[domain_rights=1:none/5:read,create]");

    EXPECT_EQ(token.revokeAccess(CDomainID(5), 0).value(), 9);
    EXPECT_EQ(token.revokeAccess(CDomainID(5), CAccessRights::All).value(), 0);
    EXPECT_EQ(token.string(), "[domain_rights=1:none/5:none]");
    EXPECT_EQ(domainIds(token), std::set<int32_t>({1, 5}));

    token.removeDomain(CDomainID(5));
    EXPECT_EQ(token.string(), "[domain_rights=1:none]");
    EXPECT_EQ(domainIds(token), std::set<int32_t>({1}));
    token.removeDomain(CDomainID(9)); // absent: nothing changes
    EXPECT_EQ(token.string(), "[domain_rights=1:none]");
    expectInStep(token);

    // rightsFor makes an entry without rights; a reference changes the table in place
    token.rightsFor(CDomainID(3)).add(CAccessRights::Write);
    EXPECT_EQ(token[CDomainID(3)].value(), 2);
    token[CDomainID(3)] = CAccessRights::Execute;
    EXPECT_EQ(token.string(), "[domain_rights=1:none/3:execute]");
    expectInStep(token);
}

TEST(CDeviceAccessTokenRights, MissingEntryThrowsAndChangesNothing) {
    CDeviceAccessToken token(CDomainID(2), CAccessRights(1));
    const CDeviceAccessToken& view = token;
    auto e = expectFailure([&] { token[CDomainID(8)]; },
                           "Unable to find access rights for domain ID 8.", "No such entry.");
    EXPECT_EQ(e.module(), "security");
    EXPECT_EQ(e.method(), " CDeviceAccessToken::operator[]");
    expectFailure([&] { view[CDomainID(-1)]; }, "Unable to find access rights for domain ID -1.",
                  "No such entry.");
    e = expectFailure([&] { token.revokeAccess(CDomainID(8), CAccessRights::Read); },
                      "Unable to revoke access for domain ID 8.", "No such entry.");
    EXPECT_EQ(e.method(), " CDeviceAccessToken::revokeAccess");
    EXPECT_EQ(e.severity(), CException::Error);
    EXPECT_EQ(token.string(), "[domain_rights=2:read]");
    expectInStep(token);
}

TEST(CDeviceAccessTokenCopy, RebuildsMembershipsFromTheTable) {
    CDeviceAccessToken source;
    source.grantAccess(CDomainID(6), CAccessRights::Read);
    source.grantAccess(CDomainID(0), CAccessRights::All);

    const CDeviceAccessToken copy(source);
    EXPECT_EQ(copy.string(), source.string());
    expectInStep(copy);

    CDeviceAccessToken target(CDomainID(11), CAccessRights(2));
    target = source;
    EXPECT_EQ(target.string(), "[domain_rights=0:read,write,execute,create/6:read]");
    EXPECT_EQ(domainIds(target), std::set<int32_t>({0, 6}));
    target = target; // self-assignment keeps everything
    EXPECT_EQ(domainIds(target), std::set<int32_t>({0, 6}));

    // the copy is independent of its source
    source.removeDomain(CDomainID(6));
    EXPECT_EQ(copy.string(), "[domain_rights=0:read,write,execute,create/6:read]");

    target.setRightsTable({{CDomainID(4), CAccessRights(1)}});
    EXPECT_EQ(domainIds(target), std::set<int32_t>({4}));

    target.clear();
    EXPECT_TRUE(target.domains().empty());
    EXPECT_TRUE(target.rightsTable().empty());
    EXPECT_EQ(target.string(), "[domain_rights=]");
}

} // namespace
