// class_a/prst_generic/tests/CPrstSecuredQueryStrategyTest.cpp
// A stored query's security strategy shared between pointers of different owner policies: the
// pointers own it jointly, whichever goes first (the sanitizer tree checks the deletes).
#include "class_a/oodb_persistence/CSecurityStrategy.h"
#include "class_a/prst_generic/tests/QueryFirebirdTest.h"
#include "class_a/standard/CSTRefCountNotOwnerPolicy.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;
using namespace qel::test;

namespace {

using Owner = CPrstUserClassPtr<CPrstSNMPQuery>;
using View = CPrstUserClassPtr<CPrstSNMPQuery, CSTRefCountNotOwnerPolicy>;
using Strategy = CSecurityStrategy<CPrstSNMPQuery>;

class CPrstSecuredQueryStrategyTest : public QueryFirebirdTest {
protected:
    Strategy* deviceStrategy() {
        return new Strategy(CUserAccessToken(CDomainID(2), "qel_snmp_query",
                                             CAccessRights(CAccessRights::All)),
                            false, "qel_snmp_query");
    }
};

TEST_F(CPrstSecuredQueryStrategyTest, ConvertingCopiesAndAssignmentsShareOneStrategy) {
    setUpPersistence();
    stored<CPrstSNMPQuery>("name=q\n");
    for (int order = 0; order < 4; ++order) {
        SCOPED_TRACE(order);
        const CPrstID id = named<CPrstSNMPQuery>("q")->id();
        auto owner = std::make_unique<Owner>(session(), id, true, nullptr, deviceStrategy());
        Strategy* shared = owner->strategy();
        ASSERT_NE(shared, nullptr);
        auto view = std::make_unique<View>(*owner);
        EXPECT_EQ(view->strategy(), shared) << "a converting copy shares the strategy";
        auto assigned = std::make_unique<View>(session());
        assigned->assign(*owner);
        EXPECT_EQ(assigned->strategy(), shared) << "a converting assignment shares it too";
        EXPECT_EQ((*view)->name(), "q");
        // Each order of release leaves the others with a live strategy.
        if (order % 2 == 0)
            owner.reset();
        if (order >= 2)
            view.reset();
        EXPECT_EQ(assigned->strategy(), shared);
        EXPECT_TRUE(shared->canRead());
        assigned.reset();
        view.reset();
        owner.reset();
    }
}

} // namespace
