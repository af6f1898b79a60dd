// class_a/oodb_persistence/tests/CSecurityStrategyTest.cpp
#include "class_a/oodb_persistence/CSecurityStrategy.h"

#include "class_a/oodb_persistence/tests/PrstTestRecord.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

namespace {

using qel::CAccessRights;
using qel::CSecuredAccess;
using qel::CSecurityStrategy;
using namespace qel::test;

struct DeviceCase {
    const char* name;
    qel::CUserAccessToken token;
    int32_t rights;
};

TEST(CSecurityStrategyDeviceRights, GrantExactlyWriteWhenSomeDomainMayCreate) {
    const DeviceCase cases[] = {
        {"create on the table", tokenOf({{5, "pool", 8}}), 2},
        {"create through the star row", tokenOf({{5, "*", 8}}), 2},
        {"all rights", tokenOf({{5, "pool", 15}}), 2},
        {"create in two domains", tokenOf({{5, "pool", 8}, {6, "*", 9}}), 2},
        {"read, write and execute only", tokenOf({{5, "pool", 7}, {6, "*", 7}}), 0},
        {"create on another table", tokenOf({{5, "binding", 8}}), 0},
        {"no domains", qel::CUserAccessToken(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSecurityStrategy<PrstTestRecord> strategy(c.token, false, "pool");
        PrstTestRecord record(3, 30);
        strategy.setObject(&record);
        EXPECT_EQ(record.rights().value(), c.rights);
        EXPECT_EQ(strategy.deviceRights("pool").value(), c.rights);
        // A device reads whatever its rights.
        EXPECT_TRUE(strategy.canRead());
        EXPECT_EQ(strategy._readThrow(CSecuredAccess::Dereference), &record);
    }
}

TEST(CSecurityStrategyRead, UserWithoutReadIsRefusedWithOidAndTable) {
    CSecurityStrategy<PrstTestRecord> strategy(tokenOf({{5, "pool", 2}}), true, "pool");
    PrstTestRecord record(3, 30);
    record.memberships().addMembership(5, qel::CDomainID::Device);
    strategy.setObject(&record);
    EXPECT_FALSE(strategy.canRead());
    auto e = expectFailure([&] { strategy._readThrow(CSecuredAccess::MemberAccess); },
                           "Unable to read object 30 of type pool.", "Access denied.");
    EXPECT_EQ(e.method(), "CSecurityStrategy::_readThrow");
    EXPECT_EQ(strategy.object(), &record);
}

TEST(CSecurityStrategyRead, UserWithReadGetsTheObject) {
    CSecurityStrategy<PrstTestRecord> strategy(tokenOf({{5, "pool", 1}}), true, "pool");
    PrstTestRecord record(3, 30);
    record.memberships().addMembership(5, qel::CDomainID::Device);
    strategy.setObject(&record);
    EXPECT_TRUE(record.rights().allows(CAccessRights::Read));
    EXPECT_EQ(strategy._readThrow(), &record);
}

TEST(CSecurityStrategyRead, UnsecuredClassNamesObjectZero) {
    CSecurityStrategy<PrstPlainRecord> strategy(tokenOf({{5, "pool", 2}}), true, "plain");
    PrstPlainRecord record(3, 30);
    strategy.setObject(&record);
    expectFailure([&] { strategy._readThrow(); }, "Unable to read object 0 of type plain.",
                  "Access denied.");
}

TEST(CSecurityStrategyRead, UserStrategyWithoutObjectRefusesInsteadOfCrashing) {
    CSecurityStrategy<PrstTestRecord> strategy(tokenOf({{5, "pool", 1}}), true, "pool");
    strategy.setObject(nullptr);
    EXPECT_EQ(strategy.object(), nullptr);
    expectFailure([&] { strategy._readThrow(); }, "Unable to read object 0 of type pool.",
                  "Access denied.");
}

TEST(CSecurityStrategyCopy, CopiesAreIndependentAndReleaseClearsRights) {
    CSecurityStrategy<PrstTestRecord> first(tokenOf({{5, "pool", 8}}), false, "pool");
    CSecurityStrategy<PrstTestRecord> copy(first);
    EXPECT_EQ(copy.tableName(), "pool");
    EXPECT_FALSE(copy.userAccess());
    EXPECT_EQ(copy.token().string(), first.token().string());
    PrstTestRecord a(1, 10), b(2, 20);
    first.setObject(&a);
    copy.setObject(&b);
    EXPECT_EQ(first.object(), &a);
    EXPECT_EQ(copy.object(), &b);
    copy.release();
    EXPECT_EQ(b.rights().value(), 0);
    EXPECT_EQ(a.rights().value(), 2);
}

} // namespace
