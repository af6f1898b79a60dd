// class_a/standard/tests/CLockedOwnershipPolicyTest.cpp
#include "class_a/standard/CLockedOwnershipPolicy.h"

#include "class_a/standard/CMTNotOwnerPolicy.h"
#include "class_a/standard/CMTOwnerPolicy.h"
#include "class_a/standard/tests/CountingOwnerPolicyCases.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace qel::test {

using LockedPolicies = ::testing::Types<CountingPolicy<CMTOwnerPolicy, true>,
                                        CountingPolicy<CMTNotOwnerPolicy, false>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Locked, CountingOwnerPolicy, LockedPolicies);

namespace {

TEST(CLockedOwnershipPolicy, TheTwoFlavoursDifferOnlyInOwning) {
    static_assert(
        std::is_base_of_v<CLockedOwnershipPolicy<Tracked, true>, CMTOwnerPolicy<Tracked>>);
    static_assert(
        std::is_base_of_v<CLockedOwnershipPolicy<Tracked, false>, CMTNotOwnerPolicy<Tracked>>);
    EXPECT_TRUE(CMTOwnerPolicy<Tracked>().owns());
    EXPECT_FALSE(CMTNotOwnerPolicy<Tracked>().owns());
}

struct UniqueCase {
    int holders;
    bool owning;
    bool unique;
};

TEST(CLockedOwnershipPolicy, CountAndUnique) {
    const UniqueCase cases[] = {
        {0, true, false},  {1, true, true},   {2, true, false},
        {0, false, false}, {1, false, false}, {2, false, false},
    };
    Tally tally;
    Tracked x(tally);
    for (const auto& c : cases) {
        CMTOwnerPolicy<Tracked> owning(&x);
        CMTNotOwnerPolicy<Tracked> borrowing(&x);
        CLockedOwnershipPolicy<Tracked, true>& o = owning;
        CLockedOwnershipPolicy<Tracked, false>& b = borrowing;
        for (int i = 0; i < c.holders; ++i) {
            o.increment();
            b.increment();
        }
        EXPECT_EQ(c.owning ? o.count() : b.count(), c.holders) << c.holders;
        EXPECT_EQ(c.owning ? o.unique() : b.unique(), c.unique)
            << c.holders << " holders, owning " << c.owning;
        o.freeCount();
        b.freeCount();
    }
    CMTOwnerPolicy<Tracked> none;
    EXPECT_EQ(none.count(), 0);
    EXPECT_FALSE(none.unique());
}

TEST(CLockedOwnershipPolicy, CopiesOnEightThreadsChangeOneCountWithoutLoss) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    Tally tally;
    Tracked x(tally);
    CMTOwnerPolicy<Tracked> shared(&x);
    shared.increment();
    {
        ThreadGroup group;
        for (int t = 0; t < kThreads; ++t)
            group.start([mine = shared]() mutable {
                for (int i = 0; i < kRounds; ++i)
                    mine.increment();
                for (int i = 0; i < kRounds; ++i)
                    mine.decrement();
                mine.increment();
            });
        group.join();
    }
    EXPECT_EQ(shared.count(), 1 + kThreads);
    shared.freeCount();
}

} // namespace
} // namespace qel::test
