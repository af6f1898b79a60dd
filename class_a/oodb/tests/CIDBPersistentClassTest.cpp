// class_a/oodb/tests/CIDBPersistentClassTest.cpp
#include "class_a/oodb/CIDBPersistentClass.h"

#include "class_a/security/CUserAccessToken.h"

#include <gtest/gtest.h>

#include <string>

using namespace qel;

namespace {

class Unsecured : public CIDBPersistentClass {
public:
    void string(const std::string& text) override { value = text; }
    std::string string() const override { return value; }
    void commitClone(const std::string&) override {}
    void refreshClone(const std::string&) override {}
    void rollbackClone(const std::string&) override {}
    std::string value;
};

TEST(CIDBPersistentClass, AnObjectThatOverridesNothingIsUnsecuredWithAllRights) {
    Unsecured object;
    const Unsecured& constant = object;
    EXPECT_FALSE(object.isSecured());
    EXPECT_EQ(constant.rights().value(), CAccessRights::All);
    object.setRights(CAccessRights(CAccessRights::Read));
    object.clearRights();
    EXPECT_EQ(constant.rights().value(), CAccessRights::All) << "nothing is stored";
    EXPECT_EQ(object.effectiveRights("qel_domains").value(), CAccessRights::All);
    object.setToken(CUserAccessToken());
    object.addTokenDomains(CUserAccessToken());
    object.setDeviceAccessor("device");
    object.setUserAccessor("user");
    object.setMemberships(CDomainMemberships());
    EXPECT_FALSE(object.isSecured());
}

TEST(CIDBPersistentClass, MembershipsComeFromTwoSharedHandlesWithoutSource) {
    Unsecured first;
    Unsecured second;
    const Unsecured& constFirst = first;
    const Unsecured& constSecond = second;
    const CDomainMembershipsProxy a = constFirst.memberships();
    const CDomainMembershipsProxy b = constSecond.memberships();
    const CDomainMembershipsProxy forUpdate = first.memberships();
    for (const CDomainMembershipsProxy* proxy : {&a, &b, &forUpdate}) {
        EXPECT_EQ(proxy->source(), nullptr);
        EXPECT_FALSE(proxy->recomputeOnRelease());
        EXPECT_EQ(proxy->memberships().domainIds(),
                  CDomainMembershipsProxy().memberships().domainIds());
    }
}

} // namespace
