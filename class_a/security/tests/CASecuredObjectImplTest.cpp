// class_a/security/tests/CASecuredObjectImplTest.cpp
#include "class_a/security/CASecuredObjectImpl.h"

#include "class_a/security/tests/support/SecuredRecord.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qel::CAccessRights;
using qel::CDomainID;
using qel::CTableRightsEntry;
using qel::CUserAccessToken;
using namespace qel::test;

namespace {

// The tokens below write this domain as id 0. Taking the constant from the class lets the removal
// test name the same entry without repeating the number.
const CDomainID kAdmins = CDomainID::administrators();

// With no token set there is nothing to restrict the record, so it reports 15, the sum of read 1,
// write 2, execute 4 and create 8. Compare the empty token further down, which grants 0: an unset
// token and an empty one are different states.
TEST(CASecuredObjectImplDefaults, HaveAllRightsUntilATokenIsSet) {
    const SecuredRecord record{5};
    EXPECT_EQ(record.rights().value(), 15);
    EXPECT_TRUE(record.administrator());
    EXPECT_TRUE(record.userAccessor());
    EXPECT_EQ(record.accessorName(), "*");
    EXPECT_EQ(record.effectiveRights("qel_domains").value(), 15);
    EXPECT_EQ(record.computeRights().value(), 15);
}

// One row holds the domains the object belongs to, the token as triples of domain, table and bits,
// the table asked about and the bits expected back.
struct RightsCase {
    const char* name;
    std::vector<int32_t> members;
    CUserAccessToken token;
    const char* table;
    int32_t rights;
};

TEST(CASecuredObjectImplEffectiveRights, ComeFromTheDomainsTheObjectShares) {
    // Rights of shared domains are ORed, and within one domain the table's own entry replaces the
    // star entry. For "qel_domains", domain 5 gives 2 and domain 6 gives 1 through its star, so 3;
    // for "qel_roles" domain 5 has nothing to offer and 1 remains. With star 15 and "t" 1 in the
    // same domain the answer is 1, not 15. An entry for domain 0 gives 15 whatever table or bits
    // it names.
    const RightsCase cases[] = {
        {"star in a shared domain", {5}, tokenOf({{5, "*", 1}}), "qel_roles", 1},
        {"domain not shared", {6}, tokenOf({{5, "*", 1}}), "qel_roles", 0},
        {"own table of a shared domain",
         {5, 6},
         tokenOf({{5, "qel_domains", 2}, {6, "*", 1}}),
         "qel_domains",
         3},
        {"other table of shared domains",
         {5, 6},
         tokenOf({{5, "qel_domains", 2}, {6, "*", 1}}),
         "qel_roles",
         1},
        {"own entry wins over star", {5}, tokenOf({{5, "*", 15}, {5, "t", 1}}), "t", 1},
        {"shared domain without the table", {5}, tokenOf({{5, "a", 15}}), "b", 0},
        {"administrators entry, object outside it",
         {7},
         tokenOf({{5, "a", 1}, {0, "qel_domains", 1}}),
         "b",
         15},
        {"empty token", {5}, CUserAccessToken(), "a", 0},
        {"bits beyond the named ones", {5}, tokenOf({{5, "a", 48}}), "a", 48},
    };
    for (const auto& c : cases) {
        SecuredRecord record;
        for (int32_t id : c.members)
            record.memberships().addMembership(id, CDomainID::Device);
        record.setToken(c.token);
        EXPECT_EQ(record.effectiveRights(c.table).value(), c.rights) << c.name;
    }
}

// The token's one entry names another table and carries just bit 1, and the object is in domain 7.
// Holding an entry for domain 0 is what counts, not its contents.
TEST(CASecuredObjectImplEffectiveRights, AdministratorsGetEverything) {
    SecuredRecord record{7};
    record.setToken(tokenOf({{0, "qel_domains", 1}}));
    EXPECT_TRUE(record.isAdministrator());
    EXPECT_TRUE(record.administrator());
    EXPECT_EQ(record.effectiveRights("anything").value(), 15);
}

TEST(CASecuredObjectImplEffectiveRights, ATokenThatLostItsAdministratorsEntryIsNotAdministrator) {
    CUserAccessToken token = tokenOf({{0, "*", 15}, {-4, "a", 1}, {5, "b", 2}});
    // The entry is removed before the token reaches the record, so the flag has to follow from
    // what the token holds at that moment.
    token.removeDomain(kAdmins);
    SecuredRecord record{-4, 5};
    record.setToken(token);
    EXPECT_FALSE(record.isAdministrator());
    // domain -4 has neither the table nor "*": it grants nothing, and nothing throws
    EXPECT_EQ(record.effectiveRights("b").value(), 2);
    EXPECT_EQ(record.effectiveRights("c").value(), 0);
}

// Going from administrator to a plain token must drop the flag, or the record would keep answering
// 15 instead of the 1 that the star of domain 5 grants.
TEST(CASecuredObjectImplEffectiveRights, ReplacingTheTokenRecomputesTheAdministratorFlag) {
    SecuredRecord record{5};
    record.setToken(tokenOf({{0, "*", 15}}));
    EXPECT_TRUE(record.administrator());
    record.setToken(tokenOf({{5, "*", 1}}));
    EXPECT_FALSE(record.administrator());
    EXPECT_EQ(record.effectiveRights("a").value(), 1);
    // An empty token is still a token: the result is 0, not the 15 of a record that never had one.
    record.setToken(CUserAccessToken());
    EXPECT_EQ(record.effectiveRights("a").value(), 0);
}

// A user accessor makes computeRights look up the accessor's name in the token, while a device
// accessor makes it return the stored rights.
TEST(CASecuredObjectImplComputeRights, FollowsTheTokenOnlyForUserAccessors) {
    SecuredRecord record{5};
    record.setToken(tokenOf({{5, "qel_domains", 3}, {5, "*", 1}}));
    record.setUserAccessor("qel_domains");
    EXPECT_EQ(record.computeRights().value(), 3);
    record.setUserAccessor("*");
    EXPECT_EQ(record.computeRights().value(), 1);

    record.setRights(CAccessRights(8));
    // The device accessor has the name for which the token would give 3, so a result of 8 shows
    // that the token is not consulted.
    record.setDeviceAccessor("qel_domains");
    EXPECT_FALSE(record.userAccessor());
    EXPECT_EQ(record.accessorName(), "qel_domains");
    EXPECT_EQ(record.computeRights().value(), 8);
    record.clearRights();
    EXPECT_EQ(record.computeRights().value(), 0);
}

TEST(CASecuredObjectImplEvalDomainType, KnowsOnlyTheBuiltInRoles) {
    const SecuredRecord record;
    EXPECT_EQ(record.evalDomainType(CDomainID(1)), 1);
    // The id decides here: 0 is a role even when the domain is built with the Device type.
    EXPECT_EQ(record.evalDomainType(CDomainID(0, CDomainID::Device)), 1);
    const auto e =
        expectFailure([&] { record.evalDomainType(CDomainID(2)); },
                      "Unable to determine whether or not domain ID 2 represents a role.",
                      "Operation not implemented.");
    EXPECT_EQ(e.method(), "CASecuredObjectImpl::evalDomainType");
    EXPECT_EQ(e.module(), "security");
    EXPECT_EQ(e.severity(), 4);
    // The exception carries the address of the record that raised it, so the check compares
    // pointers.
    EXPECT_EQ(e.object(), &record);
}

TEST(CASecuredObjectImplCopy, TakesRightsAccessorTokenAndFlags) {
    SecuredRecord source{5};
    source.setToken(tokenOf({{5, "*", 2}}));
    source.setDeviceAccessor("qel_roles");
    // The stored 4 differs from the 2 that the token grants, so a copy that recomputed its rights
    // from the token would be noticed.
    source.setRights(CAccessRights(4));

    const SecuredRecord copy(source);
    SecuredRecord assigned;
    assigned = source;
    // The element type is spelled out because one pointer is to a const record and the other is
    // not, and a bare braced list of both would not deduce a type.
    for (const SecuredRecord* r : std::initializer_list<const SecuredRecord*>{&copy, &assigned}) {
        EXPECT_EQ(r->rights().value(), 4);
        EXPECT_EQ(r->accessorName(), "qel_roles");
        EXPECT_FALSE(r->userAccessor());
        EXPECT_FALSE(r->administrator());
        EXPECT_EQ(r->token().string(), "5::*:write,");
    }
}

} // namespace
