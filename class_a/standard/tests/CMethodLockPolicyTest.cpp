// class_a/standard/tests/CMethodLockPolicyTest.cpp
#include "class_a/standard/CMethodLockPolicy.h"

#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CMTNotOwnerPolicy.h"
#include "class_a/standard/CMTOwnerPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/PtrTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

namespace qel::test {
namespace {

class Service;
using Locked = MutexProbe<CGeneralPtr<Service, CMTOwnerPolicy, CMethodLockPolicy>>;
using Borrowed = MutexProbe<CGeneralPtr<Service, CMTNotOwnerPolicy, CMethodLockPolicy>>;

/// A service whose calls report how deeply the caller holds a given mutex.
class Service {
public:
    int depth(CMutex* mutex) { return holdDepth(mutex); }
    int callBack(const Borrowed& self) { return self->depth(self.mutex()); }
    void fail() { throw std::runtime_error("fails"); }
    void enter(CMREvent& entered) { entered.signal(); }

    /// A call that is never entered by two threads at once.
    void count() {
        if (_inside.fetch_add(1) != 0)
            _overlapped = true;
        ++_calls;
        _inside.fetch_sub(1);
    }
    int _calls = 0;
    std::atomic<int> _inside{0};
    std::atomic<bool> _overlapped{false};
};

TEST(CMethodLockPolicyMutex, NullPointersHaveNoneAndTheirCopiesNone) {
    Locked byDefault;
    Locked fromNull(nullptr);
    Locked copy(fromNull);
    Locked assigned;
    assigned = static_cast<Service*>(nullptr);
    EXPECT_EQ(byDefault.mutex(), nullptr);
    EXPECT_EQ(fromNull.mutex(), nullptr);
    EXPECT_EQ(copy.mutex(), nullptr);
    EXPECT_EQ(assigned.mutex(), nullptr);
    expectFailure([&] { (void)fromNull.operator->(); }, "Cannot dereference pointer.",
                  "Pointee is null.");
}

TEST(CMethodLockPolicyMutex, EachHandOverMakesOneAndCopiesShareIt) {
    Service service;
    Borrowed first(&service);
    Borrowed second(&service);
    Borrowed firstCopy(first);
    Borrowed secondAssigned;
    secondAssigned = second;
    ASSERT_NE(first.mutex(), nullptr);
    ASSERT_NE(second.mutex(), nullptr);
    EXPECT_NE(first.mutex(), second.mutex());
    EXPECT_EQ(firstCopy.mutex(), first.mutex());
    EXPECT_EQ(secondAssigned.mutex(), second.mutex());
}

TEST(CMethodLockPolicyMutex, RawAssignmentMakesANewOneAndTheFamilyKeepsTheOld) {
    Locked p(new Service);
    Locked copy(p);
    CMutex* old = p.mutex();
    p = new Service;
    EXPECT_NE(p.mutex(), old);
    EXPECT_EQ(copy.mutex(), old);
    EXPECT_EQ(copy->depth(old), 1) << "the remaining copy still locks the old mutex";
    EXPECT_EQ(p->depth(p.mutex()), 1);
}

TEST(CMethodLockPolicyMutex, LivesUntilTheLastReleaseOfTheFamily) {
    auto first = std::make_unique<Locked>(new Service);
    Locked second(*first);
    CMutex* mutex = first->mutex();
    first.reset();
    EXPECT_EQ(second.mutex(), mutex);
    EXPECT_EQ(second->depth(mutex), 1);
    // The last release frees it; the leak checker sees one that is not freed.
}

struct AccessForm {
    const char* name;
    std::function<int(const Locked&)> depthDuringAccess;
};

const AccessForm kForms[] = {
    {"operator->", [](const Locked& p) { return const_cast<Locked&>(p)->depth(p.mutex()); }},
    {"operator-> const", [](const Locked& p) { return p->depth(p.mutex()); }},
    {"operator*", [](const Locked& p) { return (*const_cast<Locked&>(p))->depth(p.mutex()); }},
    {"operator* const", [](const Locked& p) { return (**p).depth(p.mutex()); }},
};

TEST(CMethodLockPolicyAccess, EveryFormHoldsTheMutexForTheExpressionOnly) {
    Locked p(new Service);
    for (const auto& form : kForms) {
        EXPECT_EQ(form.depthDuringAccess(p), 1) << form.name;
        EXPECT_EQ(holdDepth(p.mutex()), 0) << form.name;
    }
}

TEST(CMethodLockPolicyAccess, AKeptProxyHoldsUntilItGoes) {
    Locked p(new Service);
    {
        auto&& proxy = p.operator->();
        EXPECT_TRUE(heldHere(p.mutex()));
        EXPECT_EQ(proxy.operator->(), p.get());
    }
    EXPECT_FALSE(heldHere(p.mutex()));
}

TEST(CMethodLockPolicyAccess, NestedAccessOnTheSameThreadDoesNotBlock) {
    Service service;
    Borrowed self(&service);
    Borrowed caller(self);
    EXPECT_EQ(caller->callBack(self), 2);
    EXPECT_EQ(holdDepth(self.mutex()), 0);
}

TEST(CMethodLockPolicyAccess, AnExceptionThroughTheProxyLeavesTheMutexFree) {
    Locked p(new Service);
    Locked copy(p);
    EXPECT_THROW(p->fail(), std::runtime_error);
    ASSERT_FALSE(heldHere(p.mutex()));
    // Another thread gets in at once.
    CMREvent entered;
    std::thread other([copy, &entered] { copy->enter(entered); });
    EXPECT_EQ(entered.wait(), 0);
    other.join();
}

TEST(CMethodLockPolicyAccess, AnotherThreadWaitsWhileAProxyLives) {
    Locked p(new Service);
    CMREvent started;
    CMREvent entered;
    std::thread other;
    {
        auto&& proxy = p.operator->();
        other = std::thread([copy = p, &started, &entered] {
            started.signal();
            copy->enter(entered);
        });
        started.wait();
        // A correct lock always keeps the other thread out; a broken one lets it in here.
        EXPECT_EQ(entered.wait(0, 100000), -1) << "entered while the proxy lived";
        EXPECT_EQ(proxy->depth(p.mutex()), 1);
    }
    EXPECT_EQ(entered.wait(), 0);
    other.join();
}

TEST(CMethodLockPolicyAccess, SeparateFamiliesOfOneObjectDoNotExcludeEachOther) {
    Service service;
    Borrowed first(&service);
    Borrowed second(&service);
    CMREvent entered;
    auto&& proxy = first.operator->();
    std::thread other([second, &entered] { second->enter(entered); });
    EXPECT_EQ(entered.wait(), 0); // would never return if the families shared the mutex
    other.join();
    EXPECT_TRUE(heldHere(first.mutex()));
    (void)proxy;
}

TEST(CMethodLockPolicyAccess, EightThreadsCallOneAtATime) {
    constexpr int kThreads = 8;
    constexpr int kCalls = 5000;
    Service* service = new Service;
    {
        ThreadGroup group;
        Locked p(service);
        for (int t = 0; t < kThreads; ++t)
            group.start([mine = p] {
                for (int i = 0; i < kCalls; ++i) {
                    Locked copy(mine);
                    copy->count();
                }
            });
        group.join();
        EXPECT_EQ(service->_calls, kThreads * kCalls);
        EXPECT_FALSE(service->_overlapped);
    }
}

TEST(CMethodLockPolicyFlavours, SingleThreadOwnerWithMethodLockSerialises) {
    using P = MutexProbe<CGeneralPtr<Service, CSTOwnerPolicy, CMethodLockPolicy>>;
    P p(new Service);
    P copy(p);
    EXPECT_EQ(copy.mutex(), p.mutex());
    EXPECT_EQ(copy->depth(p.mutex()), 1);
}

TEST(CMethodLockPolicyDirect, LocksAndUnlocksItsMutex) {
    Service service;
    CMethodLockPolicy<Service> policy(&service);
    EXPECT_EQ(policy.lock(), CMutex::Acquired);
    EXPECT_NE(policy.unlock(), 0);
    EXPECT_EQ(policy.unlock(), 0) << "not held any more";
    policy.freeLock();
    EXPECT_EQ(policy.lock(), CMutex::Failed) << "no mutex after freeLock";
    policy.freeLock(); // nothing left to free
    CMethodLockPolicy<Service> none;
    EXPECT_EQ(none.lock(), CMutex::Failed);
    EXPECT_EQ(none.unlock(), 0);
}

} // namespace
} // namespace qel::test
