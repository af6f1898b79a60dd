// class_a/standard/tests/CGeneralPtrTest.cpp
#include "class_a/standard/CGeneralPtr.h"

#include "class_a/standard/CMTNotOwnerPolicy.h"
#include "class_a/standard/CMTOwnerPolicy.h"
#include "class_a/standard/CObjectLockPolicy.h"
#include "class_a/standard/CSTInvasiveOwnerPolicy.h"
#include "class_a/standard/CSTNotOwnerPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"
#include "class_a/standard/CSTRefCountNotOwnerPolicy.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/PtrTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using Ptr = CGeneralPtr<Tracked>;
using SpyPtr = CGeneralPtr<Logged, SpyOwnerPolicy, SpyMethodLockPolicy, SpyObjectLockPolicy>;

// Pins down the contract of CGeneralPtr across its owner and lock policies. Pointers copied from
// one another form a family with a common count; a raw address starts a new family, and empty
// pointers have none. Logging policies record the exact order of hook calls, while Tally counts
// deletions and locks for the ownership and lock tests. Further tests cover errors on empty
// pointers, ordering by address, and assign, which carries an object over between pointers with
// different owner policies. The closing stress tests copy and release one object from several
// threads.
TEST(CGeneralPtrDefaults, AreTheLockedOwningFlavourWithoutLocks) {
    static_assert(
        std::is_same_v<CGeneralPtr<Tracked>,
                       CGeneralPtr<Tracked, CMTOwnerPolicy, CNoMethodLockPolicy,
                                   CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CLockProxy>>);
    static_assert(std::is_base_of_v<CLockedOwnershipPolicy<Tracked, true>, Ptr>);
    static_assert(
        std::is_same_v<Ptr::ProxyType, CLockProxy<Tracked, CNoMethodLockPolicy<Tracked>>>);
    // The checks are made at compile time; this line only records the test as passed.
    SUCCEED();
}

// --- empty pointers ---------------------------------------------------------------------------

TEST(CGeneralPtrEmpty, DefaultAndNullPointersAreEmptyAndEqual) {
    Ptr byDefault;
    Ptr fromNull(nullptr);
    EXPECT_FALSE(byDefault.isValid());
    EXPECT_FALSE(fromNull.isValid());
    EXPECT_EQ(byDefault.get(), nullptr);
    EXPECT_EQ(fromNull.get(), nullptr);
    EXPECT_TRUE(byDefault == fromNull);
    EXPECT_FALSE(byDefault != fromNull);
    // Neither empty pointer may order before the other, otherwise a sorted container would treat
    // them as two different keys.
    EXPECT_FALSE(byDefault < fromNull);
    EXPECT_FALSE(fromNull < byDefault);
    EXPECT_EQ(byDefault.count(), 0);
    EXPECT_EQ(fromNull.count(), 0);
}

// One way to dereference a pointer, with the method name its error must carry. constForm marks the
// const overloads, whose reported class name ends in "> const*" and not in ">*".
struct DerefCase {
    const char* name;
    std::function<void(Ptr&)> access;
    const char* method;
    bool constForm;
};

// operator-> is called by name to get the proxy alone. Written as an arrow with a member, the
// expression would go on through the proxy's own arrow.
const DerefCase kDerefCases[] = {
    {"operator*", [](Ptr& p) { (void)*p; }, "CGeneralPtr::operator*", false},
    {"operator* const", [](Ptr& p) { (void)*static_cast<const Ptr&>(p); }, "CGeneralPtr::operator*",
     true},
    {"operator->", [](Ptr& p) { (void)p.operator->(); }, "CGeneralPtr::operator->", false},
    {"operator-> const", [](Ptr& p) { (void)static_cast<const Ptr&>(p).operator->(); },
     "CGeneralPtr::operator->", true},
};

bool endsWith(const std::string& text, const std::string& tail) {
    // The length test has to come first. For a text shorter than the tail the subtraction would
    // wrap to a huge position, and compare would throw out_of_range.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(CGeneralPtrEmpty, EveryAccessFormThrowsTheDereferenceError) {
    std::set<int32_t> lines;
    for (const auto& c : kDerefCases) {
        SCOPED_TRACE(c.name);
        Ptr empty;
        CException e = expectFailure([&] { c.access(empty); }, "Cannot dereference pointer.",
                                     "Pointee is null.");
        EXPECT_EQ(e.method(), c.method);
        EXPECT_EQ(e.module(), "standard");
        EXPECT_EQ(e.severity(), CException::Error);
        EXPECT_EQ(e.errorCode(), 0);
        // The error names the pointer object itself, since there is no pointee to name.
        EXPECT_EQ(e.object(), static_cast<const void*>(&empty));
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // rest of the name is left open.
        EXPECT_EQ(e.file().rfind("class_a/standard/CGeneralPtr", 0), 0u) << e.file();
        EXPECT_EQ(e.className().rfind("qel::CGeneralPtr<qel::test::Tracked", 0), 0u)
            << e.className();
        EXPECT_TRUE(endsWith(e.className(), c.constForm ? "> const*" : ">*")) << e.className();
        EXPECT_EQ(e.message().module(), "standard");
        EXPECT_EQ(e.message().id(), -1);
        // Collecting the line numbers in a set shows that the four forms do not share one throw
        // statement: two equal lines would leave fewer than four elements.
        lines.insert(e.line());
        EXPECT_FALSE(empty.isValid());
    }
    EXPECT_EQ(lines.size(), 4u) << "each access form throws from its own line";
}

// Without a pointee there is nothing to count, lock or delete, so even assigning null to an empty
// pointer must leave the log untouched.
TEST(CGeneralPtrEmpty, CopyingAssigningAndDestroyingCallNoHook) {
    hookLog().clear();
    {
        SpyPtr byDefault;
        SpyPtr fromNull(nullptr);
        SpyPtr copy(byDefault);
        copy = fromNull;
        copy = static_cast<Logged*>(nullptr);
    }
    EXPECT_EQ(hookLog(), std::vector<std::string>{});
}

// --- hook order -------------------------------------------------------------------------------

using Log = std::vector<std::string>;
// The object is unlocked while its reference still counts, and the count and lock are freed before
// the owner policy is asked whether to delete. A release that is not the last stops after "unlock"
// and the decrement, as with "decrement 1".
const Log kLastRelease = {"unlock", "decrement 0", "freeCount", "freeLock", "owns", "delete"};

Log concat(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The "-" that many steps push separates what the tested statement did from what the destructors
// add when the step returns.
struct HookCase {
    const char* name;
    std::function<void()> steps; // runs after the log is cleared
    Log expected;
};

TEST(CGeneralPtrHooks, CallThePoliciesInTheirOrder) {
    const HookCase cases[] = {
        {"construct from raw, then destroy", [] { SpyPtr p(new Logged); },
         concat({"increment", "lock"}, kLastRelease)},
        {"copy released first",
         [] {
             // The inner block ends the copy first, so its release logs "decrement 1" and stops
             // there. The full release sequence comes from p, after the marker.
             SpyPtr p(new Logged);
             { SpyPtr copy(p); }
             hookLog().push_back("-");
         },
         concat({"increment", "lock", "increment", "lock", "unlock", "decrement 1", "-"},
                kLastRelease)},
        {"access makes a proxy and counts nothing",
         [] {
             SpyPtr p(new Logged);
             // Drops the entries from construction. Four accesses then give four proxies and no
             // increment, so a proxy holds no reference of its own.
             hookLog().clear();
             (void)*p;
             (void)p.operator->();
             (void)*static_cast<const SpyPtr&>(p);
             (void)static_cast<const SpyPtr&>(p).operator->();
             hookLog().push_back("-");
         },
         concat({"makeProxy", "makeProxy", "makeProxy", "makeProxy", "-"}, kLastRelease)},
        {"raw assignment releases, then starts a new family",
         [] {
             SpyPtr p(new Logged);
             hookLog().clear();
             // A raw address releases the old object completely before the new one is counted.
             // Copy assignment, tested below, works in the opposite order.
             p = new Logged;
             hookLog().push_back("-");
         },
         concat(concat(kLastRelease, {"increment", "lock", "-"}), kLastRelease)},
        {"null assignment only releases",
         [] {
             SpyPtr p(new Logged);
             hookLog().clear();
             p = static_cast<Logged*>(nullptr);
             hookLog().push_back("-");
         },
         concat(kLastRelease, {"-"})},
        {"copy assignment takes the new reference before letting the old go",
         [] {
             SpyPtr p(new Logged);
             SpyPtr q(new Logged);
             hookLog().clear();
             // The increment for q's object comes before the release of p's old one. After the
             // marker q is destroyed before p, as locals go in reverse order, so "decrement 1" is
             // q and the full release is p.
             p = q;
             hookLog().push_back("-");
         },
         concat(concat({"increment", "lock"}, kLastRelease),
                {"-", "unlock", "decrement 1", "unlock", "decrement 0", "freeCount", "freeLock",
                 "owns", "delete"})},
    };
    for (const auto& c : cases) {
        hookLog().clear();
        c.steps();
        EXPECT_EQ(hookLog(), c.expected) << c.name;
    }
}

// --- ownership --------------------------------------------------------------------------------

template <template <class> class Owner>
void expectOwnedOnceByItsCopies() {
    using P = CGeneralPtr<Tracked, Owner>;
    Tally tally;
    {
        P first(new Tracked(tally));
        // Five copies and first make six holders, and assigned is the seventh. Resetting first and
        // clearing the vector leave assigned alone, so nothing may be deleted until the block
        // ends.
        std::vector<P> copies(5, first);
        P assigned;
        assigned = copies[2];
        first = static_cast<Tracked*>(nullptr);
        copies.clear();
        EXPECT_EQ(tally.deleted, 0);
        EXPECT_TRUE(assigned.isValid());
    }
    EXPECT_EQ(tally.deleted, 1);
}

TEST(CGeneralPtrOwnership, OwningFlavoursDeleteOnceWhenTheLastCopyGoes) {
    expectOwnedOnceByItsCopies<CMTOwnerPolicy>();
    expectOwnedOnceByItsCopies<CSTOwnerPolicy>();
}

template <template <class> class Owner>
void expectNeverDeleted() {
    using P = CGeneralPtr<Tracked, Owner>;
    Tally tally;
    // The object lives on the stack, so a policy that deleted it would free memory that never came
    // from new.
    Tracked object(tally);
    {
        P first(&object);
        P copy(first);
        // Built from the raw address, this pointer does not join the family of first and copy, so
        // two separate counts exist for one object.
        P other(&object);
        first = static_cast<Tracked*>(nullptr);
    }
    EXPECT_EQ(tally.deleted, 0);
}

TEST(CGeneralPtrOwnership, NonOwningFlavoursNeverDeleteAndFreeTheirCounts) {
    // Freed counts show under the leak checker.
    expectNeverDeleted<CMTNotOwnerPolicy>();
    expectNeverDeleted<CSTRefCountNotOwnerPolicy>();
    expectNeverDeleted<CSTNotOwnerPolicy>();
}

TEST(CGeneralPtrOwnership, ANonOwningLastReleaseKeepsTheAddress) {
    Tally tally;
    Tracked object(tally);
    CGeneralPtr<Tracked, CSTNotOwnerPolicy> p(&object);
    p = &object; // the held address: nothing happens
    EXPECT_EQ(p.get(), &object);
    EXPECT_EQ(tally.deleted, 0);
}

// The count goes from 2 to 1 when p lets go and the object survives; the second null assignment
// releases the last holder and deletes it.
TEST(CGeneralPtrOwnership, AssigningNullReleasesAndEmpties) {
    Tally tally;
    Ptr p(new Tracked(tally));
    Ptr copy(p);
    EXPECT_EQ(p.count(), 2);
    p = static_cast<Tracked*>(nullptr);
    EXPECT_FALSE(p.isValid());
    EXPECT_EQ(copy.count(), 1);
    copy = static_cast<Tracked*>(nullptr);
    EXPECT_EQ(tally.deleted, 1);
}

// If the held address were treated as a new object, p would leave its family and start a second
// count. Both families would then delete the same object.
TEST(CGeneralPtrOwnership, AssigningTheHeldAddressChangesNothing) {
    Tally tally;
    Tracked* object = new Tracked(tally);
    Ptr p(object);
    Ptr copy(p);
    p = object;
    EXPECT_EQ(p.count(), 2);
    EXPECT_EQ(copy.count(), 2);
    EXPECT_EQ(tally.deleted, 0);
}

// Assignment compares pointees, not families. Although a and b count separately, a = b does
// nothing because both hold the same address, so the counts stay at 2 and 1.
TEST(CGeneralPtrOwnership, SelfAndSameObjectAssignmentsChangeNothing) {
    Tally tally;
    Tracked object(tally);
    using P = CGeneralPtr<Tracked, CMTNotOwnerPolicy>;
    P a(&object);
    P a2(a);
    P b(&object); // another family of the same object
    a = a;
    a = b;
    EXPECT_EQ(a.count(), 2);
    EXPECT_EQ(b.count(), 1);
    P empty;
    P otherEmpty;
    empty = otherEmpty;
    EXPECT_EQ(empty.count(), 0);
}

TEST(CGeneralPtrOwnership, CopiesShareThePointeeAndNeverCopyIt) {
    Tally tally;
    Ptr p(new Tracked(tally, 7));
    Ptr copy(p);
    (*copy)->_value = 8;
    EXPECT_EQ(copy.get(), p.get());
    // The first star yields the proxy and the second one the object.
    EXPECT_EQ((**p)._value, 8);
}

TEST(CGeneralPtrOwnership, PlainValuesAreSharedByTheirCopies) {
    CGeneralPtr<bool> flag(new bool(false));
    CGeneralPtr<bool> flagCopy(flag);
    **flagCopy = true;
    EXPECT_TRUE(**flag);
    CGeneralPtr<int32_t> number(new int32_t(-1));
    const CGeneralPtr<int32_t> numberCopy(number);
    *number.get() = 42;
    EXPECT_EQ(**numberCopy, 42);
}

/// A pointer that replaces the access operations, as a loading pointer does.
class CountingAccessPtr : public Ptr {
public:
    using Ptr::Ptr;
    ProxyType operator->() override {
        ++_accesses;
        // The qualified call runs the base version. An unqualified one would come back to this
        // override and never end.
        return Ptr::operator->();
    }
    ProxyType operator->() const override {
        ++_accesses;
        return Ptr::operator->();
    }
    // Mutable because the const overload counts as well.
    mutable int _accesses = 0;
};

TEST(CGeneralPtrOwnership, DerivedPointersReplaceTheAccessOperations) {
    Tally tally;
    CountingAccessPtr derived(new Tracked(tally, 3));
    Ptr& asBase = derived;
    const Ptr& asConstBase = derived;
    // The calls go through references to the base and still reach the overrides, one for each
    // form, which gives 2. operator* is not overridden, so using it leaves the number unchanged.
    EXPECT_EQ(asBase->_value, 3);
    EXPECT_EQ(asConstBase->_value, 3);
    EXPECT_EQ(derived._accesses, 2);
    (void)*asBase; // not replaced
    EXPECT_EQ(derived._accesses, 2);
}

/// A list node that owns the next one.
struct Node {
    Node(Tally& tally, int id) : _tally(&tally), _id(id) {}
    ~Node() { ++_tally->deleted; }
    Tally* _tally;
    int _id;
    // Deleting a node also releases its successor, which goes too unless somebody else holds it.
    CGeneralPtr<Node, CSTOwnerPolicy> _next;
};

TEST(CGeneralPtrOwnership, AssignmentFromAPointerInsideTheReleasedObject) {
    Tally tally;
    CGeneralPtr<Node, CSTOwnerPolicy> head(new Node(tally, 1));
    head->_next = new Node(tally, 2);
    head->_next->_next = new Node(tally, 3);
    // The second node gains head's reference before the first node is released. Deleting the first
    // node destroys its _next, which takes the second node's count from 2 to 1 and keeps it alive.
    // With the opposite order the whole rest of the list would be deleted along with the source.
    head = head->_next; // the source lives in the node that this assignment deletes
    EXPECT_EQ(tally.deleted, 1);
    ASSERT_TRUE(head.isValid());
    EXPECT_EQ(head->_id, 2);
    head = head->_next;
    EXPECT_EQ(head->_id, 3);
    head = static_cast<Node*>(nullptr);
    EXPECT_EQ(tally.deleted, 3);
}

// --- comparisons ------------------------------------------------------------------------------

TEST(CGeneralPtrCompare, ComparesAddressesWithEmptyFirst) {
    Tally tally;
    // Two elements of one array have a defined address order, so low < high holds on every run.
    Tracked objects[2] = {Tracked(tally), Tracked(tally)};
    using P = CGeneralPtr<Tracked, CSTNotOwnerPolicy>;
    P empty;
    P low(&objects[0]);
    P high(&objects[1]);
    P lowAgain(&objects[0]); // another family, same object
    EXPECT_TRUE(empty < low);
    EXPECT_FALSE(low < empty);
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_TRUE(low == lowAgain);
    EXPECT_FALSE(low < lowAgain);
    EXPECT_FALSE(lowAgain < low);
    EXPECT_TRUE(low != high);
    EXPECT_FALSE(empty == low);
    // Four pointers go in and three stay: lowAgain is equivalent to low because the order looks at
    // the pointee and ignores the family. The empty pointer sorts to the front.
    std::set<P> ordered = {high, low, empty, lowAgain};
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered.begin()->get(), nullptr);
    EXPECT_EQ(std::next(ordered.begin())->get(), &objects[0]);
}

// --- assign across owner policies -------------------------------------------------------------

using Shared = CGeneralPtr<IRecord, CMTNotOwnerPolicy>;
using Owned = CGeneralPtr<IRecord, CSTInvasiveOwnerPolicy>;

// shared gives up its reference, but sharedCopy keeps the family's count alive. As the address is
// the same, shared joins that family again and both report 2.
TEST(CGeneralPtrAssign, KeepsALivingFamilyThatHoldsTheSameObject) {
    int deleted = 0;
    Owned owned(new Record(deleted, 1));
    Shared shared(owned.get());
    Shared sharedCopy(shared);
    shared.assign(owned);
    EXPECT_EQ(shared.get(), owned.get());
    EXPECT_EQ(shared.count(), 2);
    EXPECT_EQ(sharedCopy.count(), 2);
}

TEST(CGeneralPtrAssign, StartsANewFamilyWhenItsOwnEnded) {
    int deleted = 0;
    Owned owned(new Record(deleted, 1));
    // This is the family's only holder, unlike in the test before, so its release ends the family.
    // The object itself survives because owned still holds it.
    Shared shared(owned.get());
    shared.assign(owned); // its count was freed by the release: a new one is made
    EXPECT_EQ(shared.count(), 1);
    EXPECT_EQ(shared.get(), owned.get());
    EXPECT_EQ(deleted, 0);
}

// shared leaves its family, so sharedCopy drops from 2 to 1 and keeps the other record. A
// non-owning holder deletes neither.
TEST(CGeneralPtrAssign, StartsANewFamilyForAnotherObject) {
    int deleted = 0;
    Record other(deleted, 2);
    Owned owned(new Record(deleted, 1));
    Shared shared(&other);
    Shared sharedCopy(shared);
    shared.assign(owned);
    EXPECT_EQ(shared.get()->id(), 1);
    EXPECT_EQ(shared.count(), 1);
    EXPECT_EQ(sharedCopy.count(), 1);
    EXPECT_EQ(deleted, 0);
}

// The owning pointers count on the record itself, while shared keeps a separate count that
// references() does not include. Assigning the same object leaves the count at 2. When alone takes
// the first record the count becomes 3 and the second record is deleted, and assigning an empty
// pointer brings it back to 2.
TEST(CGeneralPtrAssign, InvasiveTargetCountsOnTheObject) {
    int deleted = 0;
    Record* first = new Record(deleted, 1);
    Record* second = new Record(deleted, 2);
    Owned owned(first);
    Owned ownedCopy(owned);
    Shared shared(first);
    owned.assign(shared); // same object, family lives on
    EXPECT_EQ(first->references(), 2);
    Owned alone(second);
    alone.assign(shared); // releases the last holder of the second record
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(first->references(), 3);
    Shared empty;
    alone.assign(empty);
    EXPECT_FALSE(alone.isValid());
    EXPECT_EQ(first->references(), 2);
}

// --- object lock ------------------------------------------------------------------------------

using ObjectLocked =
    CGeneralPtr<Tracked, CSTNotOwnerPolicy, CNoMethodLockPolicy, CObjectLockPolicy>;

// The lock belongs to holding the object and not to using it, so dereferencing adds none. An empty
// pointer has no object to lock.
TEST(CGeneralPtrObjectLock, HoldingLocksOnceAndReleasingUnlocksOnce) {
    Tally tally;
    Tracked object(tally);
    {
        ObjectLocked p(&object);
        EXPECT_EQ(tally.locks, 1);
        EXPECT_EQ(tally.unlocks, 0);
        (void)*p;
        EXPECT_EQ(tally.locks, 1);
    }
    EXPECT_EQ(tally.unlocks, 1);
    { ObjectLocked none(nullptr); }
    EXPECT_EQ(tally.locks, 1);
    EXPECT_EQ(tally.unlocks, 1);
}

// Each pointer comes from the raw address and takes a lock of its own. The unique_ptr wrappers let
// the test end the two lifetimes one at a time.
TEST(CGeneralPtrObjectLock, TwoPointersLockTwiceAndUnlockOnceEach) {
    Tally tally;
    Tracked object(tally);
    auto first = std::make_unique<ObjectLocked>(&object);
    auto second = std::make_unique<ObjectLocked>(&object);
    EXPECT_EQ(tally.locks, 2);
    first.reset();
    EXPECT_EQ(tally.unlocks, 1);
    second.reset();
    EXPECT_EQ(tally.unlocks, 2);
}

TEST(CGeneralPtrObjectLock, UnwindingUnlocks) {
    Tally tally;
    Tracked object(tally);
    try {
        ObjectLocked p(&object);
        // Leaves the block by an exception, so the unlock has to come from the pointer's
        // destructor during unwinding.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(tally.locks, 1);
    EXPECT_EQ(tally.unlocks, 1);
}

TEST(CGeneralPtrObjectLock, NoObjectLockTouchesNothing) {
    Tally tally;
    Tracked object(tally);
    { CGeneralPtr<Tracked, CSTNotOwnerPolicy> p(&object); }
    EXPECT_EQ(tally.locks, 0);
    EXPECT_EQ(tally.unlocks, 0);
}

/// An object whose own lock is a mutex, as a handle set's.
struct Lockable {
    // CObjectLockPolicy calls lock and unlock on the pointee, so forwarding them to the mutex ties
    // it to the lifetime of the pointer.
    uint32_t lock() { return _mutex.lock(); }
    int32_t unlock() { return _mutex.unlock(); }
    CMutex _mutex;
};

// The same thread takes the mutex twice, so the depth rises to 2 and returns to 1 when inner ends.
// Only the end of outer brings it to 0.
TEST(CGeneralPtrObjectLock, APointerIsAScopedLockThatItsThreadMayNest) {
    using P = CGeneralPtr<Lockable, CMTNotOwnerPolicy, CNoMethodLockPolicy, CObjectLockPolicy>;
    Lockable set;
    {
        P outer(&set);
        EXPECT_EQ(holdDepth(&set._mutex), 1);
        {
            P inner(&set);
            EXPECT_EQ(holdDepth(&set._mutex), 2);
        }
        EXPECT_EQ(holdDepth(&set._mutex), 1);
    }
    EXPECT_EQ(holdDepth(&set._mutex), 0);
}

// --- stress -----------------------------------------------------------------------------------

constexpr int kThreads = 8;
// Enough rounds for the threads to overlap on the common count; each round makes and drops several
// references.
constexpr int kRounds = 20000;

TEST(CGeneralPtrStress, EightThreadsCopyAndReleaseOneOwnedObject) {
    Tally tally;
    {
        ThreadGroup group;
        {
            Ptr shared(new Tracked(tally));
            for (int t = 0; t < kThreads; ++t)
                group.start([mine = shared] {
                    Ptr kept;
                    // kept is replaced every seventh round, so references from different rounds
                    // overlap and are not all released in the reverse order of their creation.
                    for (int i = 0; i < kRounds; ++i) {
                        Ptr copy(mine);
                        Ptr other;
                        other = copy;
                        if (i % 7 == 0)
                            kept = other;
                        other = static_cast<Tracked*>(nullptr);
                    }
                });
        } // the last holder is one of the threads
        // The pointer that created the object is already gone, so each thread's captured copy
        // keeps it alive. Whichever thread drops the last reference deletes it, and that must
        // happen exactly once.
        group.join();
    }
    EXPECT_EQ(tally.deleted, 1);
}

TEST(CGeneralPtrStress, EightThreadsShareABorrowedObject) {
    Tally tally;
    Tracked object(tally);
    {
        ThreadGroup group;
        CGeneralPtr<Tracked, CMTNotOwnerPolicy> shared(&object);
        for (int t = 0; t < kThreads; ++t)
            group.start([mine = shared] {
                for (int i = 0; i < kRounds; ++i) {
                    CGeneralPtr<Tracked, CMTNotOwnerPolicy> copy(mine);
                    CGeneralPtr<Tracked, CMTNotOwnerPolicy> other(copy);
                }
            });
        group.join();
        // All copies made by the threads are gone after the join, so a lost or doubled update of
        // the count would show here as a value other than 1.
        EXPECT_EQ(shared.count(), 1);
    }
    EXPECT_EQ(tally.deleted, 0);
}

} // namespace
} // namespace qel::test
