// class_a/prst_generic/tests/CPrstDomainIDDeleterTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomainIDDeleter.h"

#include "class_a/prst_generic/CPrstCapability.h"
#include "class_a/prst_generic/CPrstUnitOfWork.h"
#include "class_a/prst_generic/tests/SecurityRecordsTest.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qel;
using namespace qel::test;

namespace {

using MembershipsDeleter = CPrstDomainIDDeleter<CPrstDomainMemberships, CPrstDomainMemberships>;

// The fixture uses capabilities as carriers: committing one writes a memberships record with one
// row per domain, and the deleter is then run over those rows. The counts are read from the
// tables.
class CPrstDomainIDDeleterTest : public SecurityRecordsTest {
protected:
    void SetUp() override { setUpWith({"CPrstCapability"}); }
    // A secured record that is a member of the domains.
    void member(std::initializer_list<int32_t> domains) {
        auto c = fresh<CPrstCapability>(CPrstCapability::capabilityTable());
        c->string("target_class=*\nrights=read\nrole_id=1\n");
        for (int32_t d : domains)
            c->securedObject().membershipsRecord().addMembership(d, CDomainID::Device);
        c->commit(kPrstArgument, kPrstDBMode);
    }
};

// The rows add up as follows: domain 5 is in 120 + 1 = 121 records and domain 6 in 1 + 1 = 2. The
// 120 + 1 + 1 = 122 records also hold domain 0 each, which they get without asking.
TEST_F(CPrstDomainIDDeleterTest, CleansEveryMembershipOfTheIdAcrossBatches) {
    for (int i = 0; i < 120; ++i)
        member({5});
    member({6});
    member({5, 6});
    EXPECT_EQ(count("qel_domain_id", "DOMAIN_ID = 5"), 121);
    setUpPersistence();
    {
        // The removal runs inside a unit of work and stays only because done() is called at its
        // end; the next test leaves that call out.
        CPrstUnitOfWork work(session(), CPrstDomainMemberships::membershipsTable());
        EXPECT_EQ(MembershipsDeleter(session()).removeDomainID(CDomainID(5)), 121u);
        work.done();
    }
    EXPECT_EQ(count("qel_domain_id", "DOMAIN_ID = 5"), 0);
    EXPECT_EQ(count("qel_domain_id", "DOMAIN_ID = 6"), 2);
    // The rows that link memberships to their ids must go too, or they would point to nothing.
    EXPECT_EQ(count("qel_domain_mships_links L JOIN qel_domain_id D ON D.PK = L.DEST_ATTR_REF",
                    "D.DOMAIN_ID = 5"),
              0);
    // Administrators stays in every memberships record: it is removed only by force.
    const int32_t admins = count("qel_domain_id", "DOMAIN_ID = 0");
    EXPECT_EQ(admins, 122);
    setUpPersistence();
    // The return value is the number of memberships removed, so 0 says that Administrators was
    // left alone.
    EXPECT_EQ(MembershipsDeleter(session()).removeDomainID(CDomainID(0)), 0u);
    EXPECT_EQ(count("qel_domain_id", "DOMAIN_ID = 0"), admins);
}

TEST_F(CPrstDomainIDDeleterTest, AFailedUnitLeavesEveryMembershipInPlace) {
    for (int i = 0; i < 60; ++i)
        member({9});
    setUpPersistence();
    try {
        CPrstUnitOfWork work(session(), CPrstDomainMemberships::membershipsTable());
        // Within the unit the removal reports full success, 60 rows. That makes the later count
        // meaningful: the rows were removed and then came back.
        EXPECT_EQ(MembershipsDeleter(session()).removeDomainID(CDomainID(9)), 60u);
        // The exception leaves the block before done(), so the unit is destroyed unfinished and
        // takes the removal back.
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(count("qel_domain_id", "DOMAIN_ID = 9"), 60);
}

} // namespace
