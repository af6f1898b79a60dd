// class_a/standard/tests/CountingOwnerPolicyCases.h
// Behaviour shared by the owner policies that keep a count outside the object; each policy's
// test file instantiates these cases.
#pragma once
#include "class_a/standard/tests/PtrTestSupport.h"

#include <gtest/gtest.h>

namespace qel::test {

/// A counting owner policy over Tracked, with a view of whether it refers to a count.
template <template <class> class Policy, bool Owns>
class CountingPolicy : public Policy<Tracked> {
public:
    static constexpr bool kOwns = Owns;
    CountingPolicy() = default;
    explicit CountingPolicy(Tracked* p) : Policy<Tracked>(p) {}
    CountingPolicy& operator=(Tracked* p) {
        Policy<Tracked>::operator=(p);
        return *this;
    }
    // Tells at compile time which member the policy keeps its count in: `_block` where the
    // expression compiles, `_count` otherwise. The branch not taken is never instantiated, so a
    // policy needs just one of the two names.
    bool hasCount() const {
        if constexpr (requires { this->_block; })
            return this->_block != nullptr;
        else
            return this->_count != nullptr;
    }
};

template <class P>
class CountingOwnerPolicy : public ::testing::Test {
protected:
    // Declared before the pointees because members are destroyed in reverse order: the destructors
    // of `_x` and `_y` still increment this tally.
    Tally _tally;
    Tracked _x{_tally};
    Tracked _y{_tally};
};

TYPED_TEST_SUITE_P(CountingOwnerPolicy);

TYPED_TEST_P(CountingOwnerPolicy, MakesNoCountForNullOrByDefault) {
    TypeParam byDefault;
    TypeParam fromNull(nullptr);
    TypeParam assigned(&this->_x);
    // Raw assignment lets go of the old count without freeing it, so the count must be freed first
    // or it would leak.
    assigned.freeCount();
    assigned = static_cast<Tracked*>(nullptr);
    EXPECT_FALSE(byDefault.hasCount());
    EXPECT_FALSE(fromNull.hasCount());
    EXPECT_FALSE(assigned.hasCount());
    byDefault.freeCount(); // nothing to free
}

TYPED_TEST_P(CountingOwnerPolicy, ANewCountStartsAtZero) {
    TypeParam p(&this->_x);
    ASSERT_TRUE(p.hasCount());
    p.increment();
    p.increment();
    // The two increments took the count from 0 to 2, and `decrement` returns what remains: 1, then
    // 0.
    EXPECT_EQ(p.decrement(), 1);
    EXPECT_EQ(p.decrement(), 0);
    p.freeCount();
    EXPECT_FALSE(p.hasCount());
    EXPECT_EQ(p.owns(), TypeParam::kOwns);
    EXPECT_EQ(this->_tally.deleted, 0) << "a policy never deletes by itself";
}

TYPED_TEST_P(CountingOwnerPolicy, CopyingSharesTheCountWithoutCounting) {
    TypeParam a(&this->_x);
    a.increment();
    TypeParam b(a);
    EXPECT_EQ(b.decrement(), 0);
    // Both policies refer to one count, so it is freed through one of them; a second `freeCount`
    // through `a` would free it twice.
    b.freeCount();
}

TYPED_TEST_P(CountingOwnerPolicy, RawAssignmentGivesAFreshCountAndLeavesTheOld) {
    TypeParam a(&this->_x);
    // `b` keeps the first count reachable once `a` has moved on to `_y`.
    TypeParam b(a);
    a.increment();
    a = &this->_y;
    a.increment();
    EXPECT_EQ(a.decrement(), 0);
    EXPECT_EQ(b.decrement(), 0) << "the old count stays at 1";
    a.freeCount();
    b.freeCount();
}

TYPED_TEST_P(CountingOwnerPolicy, CopyAssignmentDropsTheOldCountUnchanged) {
    TypeParam a(&this->_x);
    TypeParam b(&this->_y);
    a.increment();
    b.increment();
    b.increment();
    // `keep` holds on to the count of `_x`, which `a` drops in the next line. The count of `_y`
    // stands at 2, so `a` takes it to 1 and `b` to 0.
    TypeParam keep(a);
    a = b;
    EXPECT_EQ(a.decrement(), 1);
    EXPECT_EQ(keep.decrement(), 0);
    EXPECT_EQ(b.decrement(), 0);
    keep.freeCount();
    b.freeCount();
}

TYPED_TEST_P(CountingOwnerPolicy, DestroyingAPolicyFreesNothing) {
    auto* a = new TypeParam(&this->_x);
    a->increment();
    TypeParam b(*a);
    delete a;
    EXPECT_EQ(b.decrement(), 0) << "the count outlives the policy that made it";
    b.freeCount();
}

REGISTER_TYPED_TEST_SUITE_P(CountingOwnerPolicy, MakesNoCountForNullOrByDefault,
                            ANewCountStartsAtZero, CopyingSharesTheCountWithoutCounting,
                            RawAssignmentGivesAFreshCountAndLeavesTheOld,
                            CopyAssignmentDropsTheOldCountUnchanged, DestroyingAPolicyFreesNothing);

} // namespace qel::test
