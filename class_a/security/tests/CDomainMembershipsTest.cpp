// class_a/security/tests/CDomainMembershipsTest.cpp
#include "class_a/security/CDomainMemberships.h"

#include "class_a/security/CTableRights.h"
#include "class_a/standard/CNumberConversionException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using qel::CDomainID;
using qel::CDomainMemberships;
using qel::CNumberConversionException;
using qel::test::expectFailure;

namespace {

using Members = std::vector<std::pair<int32_t, int32_t>>; // id, type in id order

Members membersOf(const CDomainMemberships& memberships) {
    Members members;
    for (const CDomainID& d : memberships)
        members.emplace_back(d.id(), d.type());
    return members;
}

TEST(CDomainMembershipsDefaults, HoldAdministratorsAsAUserRole) {
    const CDomainMemberships m;
    EXPECT_EQ(membersOf(m), (Members{{0, 1}}));
    EXPECT_EQ(m.string(), "0=user_role\n");
    EXPECT_NE(m.find(0), m.end());
    EXPECT_NE(m.find(CDomainID::administrators()), m.end());
    EXPECT_EQ(m.find(1), m.end());
}

TEST(CDomainMembershipsAdd, KeepsTheFirstTypeOfAnId) {
    CDomainMemberships m;
    m.addMembership(5, 0);
    m.addMembership(5, 1);
    EXPECT_EQ(membersOf(m), (Members{{0, 1}, {5, 0}}));
    EXPECT_FALSE(m.addMembershipIfAbsent(CDomainID(5), 1));
    EXPECT_TRUE(m.addMembershipIfAbsent(CDomainID(7, 0), 1));
    EXPECT_EQ(m.find(7)->type(), 1); // the given type, not the domain's
    m.addMembership(CDomainID(3, 1), 0);
    EXPECT_EQ(membersOf(m), (Members{{0, 1}, {3, 0}, {5, 0}, {7, 1}}));
    EXPECT_EQ(m.domainIds(), (std::set<int32_t>{0, 3, 5, 7}));
    EXPECT_EQ(m.userRoleDomains(), (std::set<CDomainID>{CDomainID(0), CDomainID(7)}));
}

TEST(CDomainMembershipsRemove, ProtectAdministratorsUnlessForced) {
    CDomainMemberships m;
    m.addMembership(4, 0);
    m.addMembership(9, 1);
    m.removeMembership(0, false);
    m.removeMembership(CDomainID::administrators(), false);
    m.removeMembership(42, false); // absent: ignored
    EXPECT_EQ(membersOf(m), (Members{{0, 1}, {4, 0}, {9, 1}}));
    m.removeMembership(CDomainID(4, 1), false);
    EXPECT_EQ(membersOf(m), (Members{{0, 1}, {9, 1}}));
    m.clearMemberships(false);
    EXPECT_EQ(membersOf(m), (Members{{0, 1}}));
    m.addMembership(9, 1);
    m.clearMemberships(true);
    EXPECT_TRUE(membersOf(m).empty());

    CDomainMemberships forced;
    forced.removeMembership(0, true);
    EXPECT_TRUE(membersOf(forced).empty());
    CDomainMemberships forcedById;
    forcedById.removeMembership(CDomainID::administrators(), true);
    EXPECT_TRUE(membersOf(forcedById).empty());
}

TEST(CDomainMembershipsCopy, NeverCopiesAdministrators) {
    CDomainMemberships source;
    source.addMembership(3, 0);
    source.addMembership(4, 1);
    const CDomainMemberships copy(source);
    EXPECT_EQ(membersOf(copy), (Members{{3, 0}, {4, 1}}));

    CDomainMemberships target;
    target.removeMembership(0, true);
    target.addMembership(8, 0);
    target = source;
    EXPECT_EQ(membersOf(target), (Members{{3, 0}, {4, 1}})); // 8 gone, 0 not taken over

    CDomainMemberships withAdmin;
    withAdmin.addMembership(8, 0);
    withAdmin.assign(copy);
    EXPECT_EQ(membersOf(withAdmin), (Members{{0, 1}, {3, 0}, {4, 1}}));
    const CDomainMemberships& same = withAdmin;
    withAdmin = same;
    EXPECT_EQ(membersOf(withAdmin), (Members{{0, 1}, {3, 0}, {4, 1}}));

    CDomainMemberships merged;
    merged.removeMembership(0, true);
    merged.addMembership(3, 1);
    merged.addMemberships(source);
    EXPECT_EQ(membersOf(merged), (Members{{0, 1}, {3, 1}, {4, 1}}));
}

TEST(CDomainMembershipsText, WritesPairsInTextOrderOfTheIds) {
    CDomainMemberships m;
    m.addMembership(10, 0);
    m.addMembership(2, 1);
    m.addMembership(-3, 0);
    EXPECT_EQ(m.string(), "-3=device\n0=user_role\n10=device\n2=user_role\n");
    EXPECT_EQ(m.toString(), m.string());
}

TEST(CDomainMembershipsText, ReadingNeitherAddsNorRemovesAdministrators) {
    CDomainMemberships m;
    m.addMembership(5, 0);
    m.string("0=device\n7=user_role");
    EXPECT_EQ(membersOf(m), (Members{{0, 1}, {7, 1}}));

    CDomainMemberships without;
    without.removeMembership(0, true);
    without.fromString("0=user_role\n3=\n4=device\n");
    EXPECT_EQ(membersOf(without), (Members{{3, 0}, {4, 0}}));

    m.string("");
    EXPECT_EQ(membersOf(m), (Members{{0, 1}}));

    // what is written reads back
    CDomainMemberships written;
    written.addMembership(12, 1);
    written.addMembership(-2, 0);
    CDomainMemberships read;
    read.string(written.string());
    EXPECT_EQ(membersOf(read), membersOf(written));
}

TEST(CDomainMembershipsText, BadIdOrTypeThrowsKeepingWhatWasRead) {
    CDomainMemberships m;
    m.addMembership(9, 0);
    EXPECT_THROW(m.string("abc=device"), CNumberConversionException);
    EXPECT_EQ(membersOf(m), (Members{{0, 1}}));
    EXPECT_THROW(m.string("=device"), CNumberConversionException);

    // keys come in text order: "3" is read before "7"
    expectFailure([&] { m.string("7=admin\n3=device"); }, "Illegal domain type 'admin'.",
                  "Domain type not defined.");
    EXPECT_EQ(membersOf(m), (Members{{0, 1}, {3, 0}}));
}

TEST(CDomainMembershipsDump, WritesEveryDomainRecordToStandardError) {
    CDomainMemberships m;
    m.addMembership(3, 0);
    testing::internal::CaptureStderr();
    m.dump();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Non-persistent domain memberships:\n"
                                                      "Domain ID = id=0\ntype=user_role\n\n"
                                                      "Domain ID = id=3\ntype=device\n\n");
}

TEST(CDomainMembershipsRestrict, KeepsKeyedDevicesAndAdministrators) {
    CDomainMemberships source;
    source.addMembership(3, 0);
    source.addMembership(4, 1); // a role: dropped
    source.addMembership(5, 0); // no key: dropped
    std::map<CDomainID, int> keys{{CDomainID(3), 0}, {CDomainID(4), 0}};
    CDomainMemberships target;
    target.removeMembership(0, true);
    target.addMembership(9, 0);
    CDomainMemberships::restrictTo(source, keys, target);
    EXPECT_EQ(membersOf(target), (Members{{3, 0}}));

    CDomainMemberships withAdmin;
    qel::CTableRights rights;
    rights.add(CDomainID(5), "*", 1);
    CDomainMemberships::restrictTo(source, rights, withAdmin);
    EXPECT_EQ(membersOf(withAdmin), (Members{{0, 1}, {5, 0}}));
}

} // namespace
