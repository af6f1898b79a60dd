// class_a/standard/tests/CLockProxyTest.cpp
#include "class_a/standard/CLockProxy.h"

#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CMethodLockPolicy.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/tests/PtrTestSupport.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace qel::test {
namespace {

/// A method-lock policy that counts what its proxies lock.
struct CountingPolicy {
    int lock() const { return ++_locks; }
    int unlock() const { return ++_unlocks; }
    mutable int _locks = 0;
    mutable int _unlocks = 0;
};

TEST(CLockProxy, LocksOnceForItsWholeLife) {
    Tally tally;
    Tracked object(tally);
    CountingPolicy policy;
    {
        CLockProxy<Tracked, CountingPolicy> proxy(&object, &policy);
        EXPECT_EQ(policy._locks, 1);
        EXPECT_EQ(policy._unlocks, 0);
        (void)*proxy;
        (void)proxy->_value;
        EXPECT_EQ(policy._locks, 1);
    }
    EXPECT_EQ(policy._unlocks, 1);
}

TEST(CLockProxy, EveryAccessorHandsOutThePointee) {
    Tally tally;
    Tracked object(tally);
    CNoMethodLockPolicy<Tracked> policy(&object);
    auto proxy = policy.makeProxy();
    const auto& constProxy = proxy;
    EXPECT_EQ(&*proxy, &object);
    EXPECT_EQ(&*constProxy, &object);
    EXPECT_EQ(proxy.operator->(), &object);
    EXPECT_EQ(constProxy.operator->(), &object);
}

TEST(CLockProxy, ConstAndNonConstPointerAccessBuildTheSameProxy) {
    using P = CGeneralPtr<Tracked, CMTOwnerPolicy, CMethodLockPolicy>;
    using Proxy = CLockProxy<Tracked, CMethodLockPolicy<Tracked>>;
    static_assert(std::is_same_v<decltype(std::declval<P&>().operator->()), Proxy>);
    static_assert(std::is_same_v<decltype(std::declval<const P&>().operator->()), Proxy>);
    static_assert(std::is_same_v<decltype(*std::declval<P&>()), Proxy>);
    static_assert(std::is_same_v<decltype(*std::declval<const P&>()), Proxy>);
    static_assert(!std::is_copy_constructible_v<Proxy>, "every proxy locks once and unlocks once");
    SUCCEED();
}

} // namespace
} // namespace qel::test
