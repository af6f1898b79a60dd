// class_a/standard/tests/CGeneralPtrPoolTest.cpp
#include "class_a/standard/CGeneralPtrPool.h"

#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CSTOwnerPolicy.h"
#include "class_a/standard/tests/ExpectFailure.h"

#include <gtest/gtest.h>

using qel::test::expectFailure;

namespace {

struct Entry {
    int value = 0;
    int resets = 0;
    void reset() {
        value = 0;
        ++resets;
    }
};
using Ptr = qel::CGeneralPtr<Entry, qel::CSTOwnerPolicy>;
using Pool = qel::CGeneralPtrPool<Ptr>;

TEST(CGeneralPtrPool, HandsOutFreeEntriesBlankedAndKeepsThem) {
    Pool pool("entries");
    auto e = expectFailure<qel::CGeneralPtrPoolSizeException>(
        [&] { pool.top(); }, "Cache miss in smart pointer pool.", "Cache 'entries' is empty.");
    EXPECT_EQ(e.severity(), qel::CException::Debug);
    Entry* a = new Entry;
    Entry* b = new Entry;
    pool.push(Ptr(a));
    pool.push(Ptr(b)); // at the front
    Ptr first = pool.top();
    EXPECT_EQ(first.get(), b);
    EXPECT_EQ(first.count(), 2); // the pool keeps its own share
    first->value = 7;
    Ptr second = pool.top();
    EXPECT_EQ(second.get(), a);
    expectFailure<qel::CGeneralPtrPoolSizeException>([&] { pool.top(); },
                                                     "Cache miss in smart pointer pool.",
                                                     "Cache 'entries' with size 2 is too small.");
    first = Ptr();
    Ptr again = pool.top();
    EXPECT_EQ(again.get(), b);
    EXPECT_EQ(again->value, 0);
    EXPECT_EQ(again->resets, 2);
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool.string(), "");
    EXPECT_NE(pool.lastUser(), 0u);
}

TEST(CGeneralPtrPool, EntriesHeldElsewhereOutliveThePool) {
    Ptr kept;
    {
        Pool pool("short-lived");
        pool.push(Ptr(new Entry));
        kept = pool.top();
    }
    EXPECT_EQ(kept.count(), 1);
    kept->value = 3;
    EXPECT_EQ(kept->value, 3);
}

} // namespace
