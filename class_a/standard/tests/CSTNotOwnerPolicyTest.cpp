// class_a/standard/tests/CSTNotOwnerPolicyTest.cpp
#include "class_a/standard/CSTNotOwnerPolicy.h"

#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/tests/PtrTestSupport.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

TEST(CSTNotOwnerPolicy, CountsNothingAndNeverOwns) {
    Tally tally;
    Tracked x(tally);
    CSTNotOwnerPolicy<Tracked> policy(&x);
    policy.increment();
    policy.increment();
    EXPECT_EQ(policy.decrement(), 0);
    EXPECT_EQ(policy.decrement(), 0);
    policy.freeCount();
    EXPECT_FALSE(policy.owns());
}

TEST(CSTNotOwnerPolicy, EveryReleaseRunsTheReleasePathAndDeletesNothing) {
    hookLog().clear();
    Logged object;
    {
        CGeneralPtr<Logged, CSTNotOwnerPolicy, SpyMethodLockPolicy, SpyObjectLockPolicy> p(&object);
        CGeneralPtr<Logged, CSTNotOwnerPolicy, SpyMethodLockPolicy, SpyObjectLockPolicy> copy(p);
    }
    // Both releases reach the family's end; neither deletes.
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"lock", "lock", "unlock", "freeLock", "unlock",
                                                   "freeLock"}));
}

} // namespace
} // namespace qel::test
