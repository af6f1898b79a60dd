// class_a/security/tests/CDomainMembershipsProxyTest.cpp
#include "class_a/security/CDomainMembershipsProxy.h"

#include "class_a/security/tests/support/SecuredRecord.h"

#include <gtest/gtest.h>

#include <stdexcept>

using qel::CAccessRights;
using qel::CDomainID;
using qel::CDomainMembershipsProxy;
using qel::CUserAccessToken;
using namespace qel::test;

namespace {

TEST(CDomainMembershipsProxyOwn, WithoutSourceHoldsItsOwnMemberships) {
    CDomainMembershipsProxy proxy;
    EXPECT_EQ(proxy.source(), nullptr);
    EXPECT_EQ(proxy.memberships().string(), "0=user_role\n");
    proxy.memberships().addMembership(4, 0);
    const CDomainMembershipsProxy copy(proxy); // fresh own memberships
    EXPECT_EQ(copy.memberships().string(), "0=user_role\n");
}

TEST(CDomainMembershipsProxyRelease, ReleasingTheModifyingProxyRecomputesRights) {
    SecuredRecord record;
    record.setToken(tokenOf({{5, "*", 1}, {6, "*", 2}}));
    EXPECT_EQ(record.rights().value(), 15); // as stored, not recomputed
    {
        const SecuredRecord& reading = record;
        auto proxy = reading.membershipsProxy();
        proxy.memberships().addMembership(5, 0);
    }
    EXPECT_EQ(record.rights().value(), 15);
    {
        auto proxy = record.membershipsProxy();
        EXPECT_EQ(&proxy.memberships(), &record.memberships());
        proxy.memberships().addMembership(6, 0);
    }
    EXPECT_EQ(record.rights().value(), 3);
    {
        auto proxy = record.membershipsProxy();
        proxy.memberships().removeMembership(5, false);
        proxy.memberships().removeMembership(6, false);
    }
    EXPECT_EQ(record.rights().value(), 0);
}

TEST(CDomainMembershipsProxyRelease, CopiesAndAssignmentsShareSourceAndFlag) {
    SecuredRecord record;
    record.setToken(tokenOf({{5, "*", 1}}));
    {
        CDomainMembershipsProxy plain;
        {
            auto modifying = record.membershipsProxy();
            plain = modifying;
            EXPECT_EQ(plain.source(), &record);
            EXPECT_TRUE(plain.recomputeOnRelease());
        }
        EXPECT_EQ(record.rights().value(), 0); // not a member of 5 yet
        record.memberships().addMembership(5, 0);
    }
    EXPECT_EQ(record.rights().value(), 1);
    {
        CDomainMembershipsProxy detached(record.membershipsProxy());
        detached.setSource(nullptr); // without a source nothing is recomputed
        record.setRights(CAccessRights(8));
    }
    EXPECT_EQ(record.rights().value(), 8);
}

// A record whose rights cannot be computed is left without rights, not with stale ones.
class FailingRecord : public SecuredRecord {
public:
    const qel::CDomainMemberships& memberships() const override {
        throw std::runtime_error("memberships unavailable");
    }
    using SecuredRecord::memberships;
};

TEST(CDomainMembershipsProxyRelease, AFailedRecomputationLeavesNoRights) {
    FailingRecord record;
    record.setToken(tokenOf({{5, "*", 1}}));
    {
        CDomainMembershipsProxy proxy(&record);
        proxy.setRecomputeOnRelease(true);
    }
    EXPECT_EQ(record.rights().value(), 0);
}

} // namespace
