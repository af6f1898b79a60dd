// class_a/standard/tests/CGeneralPtrMoveTest.cpp
#include "class_a/standard/CGeneralPtr.h"

#include "class_a/standard/CMTNotOwnerPolicy.h"
#include "class_a/standard/CMTOwnerPolicy.h"
#include "class_a/standard/CMethodLockPolicy.h"
#include "class_a/standard/CObjectLockPolicy.h"
#include "class_a/standard/CSTInvasiveOwnerPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"
#include "class_a/standard/tests/PtrTestSupport.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

namespace qel::test {
namespace {

using MTPtr = CGeneralPtr<Tracked>;
using STPtr = CGeneralPtr<Tracked, CSTOwnerPolicy>;
using LockedPtr = CGeneralPtr<Tracked, CSTOwnerPolicy, CMethodLockPolicy, CObjectLockPolicy>;
using SpyPtr = CGeneralPtr<Logged, SpyOwnerPolicy, SpyMethodLockPolicy, SpyObjectLockPolicy>;

// Checks that moving a CGeneralPtr hands over its reference without changing the count, leaves the
// source empty but usable, and lets the last holder delete the object once. Typed tests repeat
// this for three combinations of owner and lock policies. A logging set of policies then shows
// which hooks a move calls, and the last tests move pointers through a growing vector and inside
// competing threads. Tally gathers deletions, locks and unlocks for a test, so it is declared
// outside the block in which the pointers live.
static_assert(std::is_nothrow_move_constructible_v<MTPtr>);
// Both moves have to be noexcept. A std::vector that grows copies its copyable elements when their
// move constructor may throw, and each such copy would raise and lower a count.
static_assert(std::is_nothrow_move_assignable_v<STPtr>);

/// Moves on each owner flavour: the count stays, the source is empty and counts 0, the last
/// holder deletes once.
template <class P> class CGeneralPtrMove : public ::testing::Test {};
using Flavours = ::testing::Types<MTPtr, STPtr, LockedPtr>;
// Every TYPED_TEST below runs once for each type in Flavours and sees it as TypeParam, so the
// expectations have to hold with and without an object lock.
TYPED_TEST_SUITE(CGeneralPtrMove, Flavours);

// With keep as a second holder the count is 2 before the move and must still be 2 after it, now
// seen through b. Copying keep into the emptied a raises it to 3, and assigning null brings it
// back to 2.
TYPED_TEST(CGeneralPtrMove, ConstructionTakesTheReferenceAndEmptiesTheSource) {
    Tally tally;
    Tracked* x = new Tracked(tally, 5);
    {
        TypeParam a(x);
        TypeParam keep = a;
        TypeParam b(std::move(a));
        EXPECT_FALSE(a.isValid());
        EXPECT_EQ(a.get(), nullptr);
        EXPECT_EQ(a.count(), 0);
        EXPECT_EQ(b.get(), x);
        EXPECT_EQ(b.count(), 2);
        // The emptied source is an ordinary empty pointer: it takes new objects and copies.
        a = keep;
        EXPECT_EQ(a.count(), 3);
        a = nullptr;
        EXPECT_EQ(keep.count(), 2);
        TypeParam c(std::move(a)); // moving an empty one
        EXPECT_FALSE(c.isValid());
        EXPECT_EQ(c.count(), 0);
    }
    EXPECT_EQ(tally.deleted, 1);
    // Every lock taken on the object must have been released, whichever pointer held it last. A
    // flavour that does not lock leaves both numbers at zero.
    EXPECT_EQ(tally.locks, tally.unlocks);
}

TYPED_TEST(CGeneralPtrMove, AssignmentReleasesTheOldPointeeOnce) {
    struct Case {
        const char* name;
        bool targetHolds;
        int source; // 0 empty, 1 a copy of the target, 2 another object
        int deletedByTheMove;
        int deletedAtTheEnd;
    };
    // The last number is the total, including what the move deleted. For "other object" the move
    // deletes the target's old object and the end of the block deletes the moved one, giving 1 and
    // then 2. For "same family" two holders become one, so the move deletes nothing.
    const Case cases[] = {
        {"other object", true, 2, 1, 2},  {"same family", true, 1, 0, 1},
        {"into empty", false, 2, 0, 1},   {"from empty", true, 0, 1, 1},
        {"both empty", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tally tally;
        {
            TypeParam target(c.targetHolds ? new Tracked(tally, 1) : nullptr);
            TypeParam source;
            if (c.source == 1)
                source = target;
            else if (c.source == 2)
                source = TypeParam(new Tracked(tally, 2));
            // The address has to be read before the move, because the source returns null
            // afterwards.
            Tracked* const expected = source.get();
            target = std::move(source);
            EXPECT_EQ(target.get(), expected);
            EXPECT_FALSE(source.isValid());
            EXPECT_EQ(source.count(), 0);
            EXPECT_EQ(target.count(), expected == nullptr ? 0 : 1);
            EXPECT_EQ(tally.deleted, c.deletedByTheMove);
        }
        EXPECT_EQ(tally.deleted, c.deletedAtTheEnd);
        EXPECT_EQ(tally.locks, tally.unlocks);
    }
}

// The object has a single holder, so this is the case in which a careless release would delete it
// while the pointer still refers to it. The reference named alias expresses the self-move without
// writing the same name on both sides.
TYPED_TEST(CGeneralPtrMove, MovingToItselfKeepsThePointer) {
    Tally tally;
    {
        TypeParam a(new Tracked(tally, 3));
        TypeParam& alias = a;
        a = std::move(alias);
        ASSERT_TRUE(a.isValid());
        EXPECT_EQ(a.count(), 1);
        EXPECT_EQ(a.get()->_value, 3);
    }
    EXPECT_EQ(tally.deleted, 1);
}

TEST(CGeneralPtrMoveHooks, AMoveCountsNothingAndLocksNothing) {
    hookLog().clear();
    {
        SpyPtr a(new Logged);
        // Construction logs its own increment and lock. Clearing them here leaves the log empty
        // unless one of the two moves calls a hook.
        hookLog().clear();
        SpyPtr b(std::move(a));
        SpyPtr c;
        c = std::move(b);
        EXPECT_TRUE(hookLog().empty());
    }
    // At the end of the block a and b are empty and log nothing, so this single release sequence
    // belongs to c.
    const std::vector<std::string> end = {"unlock", "decrement 0", "freeCount", "freeLock",
                                          "owns", "delete"};
    EXPECT_EQ(hookLog(), end);
}

TEST(CGeneralPtrMoveHooks, AMoveOverAHeldPointerReleasesItAfterTakingTheSource) {
    hookLog().clear();
    {
        SpyPtr target(new Logged);
        SpyPtr source(new Logged);
        hookLog().clear();
        // The six entries that follow come from the object target held before. The object it takes
        // over logs nothing until the block ends, and the emptied source never logs again.
        target = std::move(source);
        const std::vector<std::string> released = {"unlock", "decrement 0", "freeCount",
                                                   "freeLock", "owns", "delete"};
        EXPECT_EQ(hookLog(), released);
        hookLog().clear();
    }
    EXPECT_EQ(hookLog().size(), 6u);
}

// Without a reserve call the vectors reallocate many times while they grow. Each object keeps one
// holder in either vector, so its count must be 2 at any index, then 1 once copies is cleared.
TEST(CGeneralPtrMoveContainers, AGrowingVectorKeepsOneCountPerElement) {
    Tally tally;
    {
        std::vector<STPtr> list;
        std::vector<STPtr> copies;
        for (int i = 0; i < 1000; ++i) {
            STPtr p(new Tracked(tally, i));
            copies.push_back(p);
            list.push_back(std::move(p));
            EXPECT_FALSE(p.isValid());
        }
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(list[i].get(), copies[i].get());
            EXPECT_EQ(list[i].count(), 2);
        }
        copies.clear();
        for (const auto& p : list)
            EXPECT_EQ(p.count(), 1);
        EXPECT_EQ(tally.deleted, 0);
    }
    EXPECT_EQ(tally.deleted, 1000);
}

TEST(CGeneralPtrMoveThreads, PointersMovedBetweenThreadsReleaseEachFamilyOnce) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    Tally tally;
    MTPtr shared(new Tracked(tally));
    {
        ThreadGroup group;
        for (int t = 0; t < kThreads; ++t)
            group.start([shared]() {
                for (int i = 0; i < kRounds; ++i) {
                    MTPtr a = shared;
                    MTPtr b(std::move(a));
                    MTPtr c;
                    c = std::move(b);
                    if (a.isValid() || b.isValid() || c.get() != shared.get())
                        ADD_FAILURE() << "moved pointer in round " << i;
                }
            });
        group.join();
    }
    // Once the threads are joined and the group is gone, the outer pointer is the one remaining
    // holder. Assigning an empty pointer to it then deletes the object.
    EXPECT_EQ(shared.count(), 1);
    shared = MTPtr();
    EXPECT_EQ(tally.deleted, 1);
}

} // namespace
} // namespace qel::test
