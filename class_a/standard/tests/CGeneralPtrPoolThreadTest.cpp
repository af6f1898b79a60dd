// class_a/standard/tests/CGeneralPtrPoolThreadTest.cpp
#include "class_a/standard/CGeneralPtrPool.h"

#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CSTOwnerPolicy.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Tests how a pool of counted pointers behaves when threads are involved. In one test a thread
// takes all entries and another drops them, with a join between the steps; in the other, each
// thread builds and uses a pool of its own. Entry carries a value that must read zero at each
// hand-out and a counter that shows how often it was blanked.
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

TEST(CGeneralPtrPoolThreads, EntriesReleasedOnAnotherThreadAreHandedOutAgainBlanked) {
    Pool pool("shared");
    std::set<Entry*> all;
    for (int i = 0; i < 8; ++i) {
        Ptr made(new Entry);
        all.insert(made.get());
        pool.push(std::move(made)); // moved in: the pool is the only holder
    }
    // Rounds alternate between two threads: one takes every entry and hands them over, the
    // other drops them; the taking thread is the pool's last user.
    for (int round = 0; round < 50; ++round) {
        std::vector<Ptr> taken;
        uint32_t taker = 0;
        std::thread take([&] {
            taker = qel::platform::currentThreadNumber();
            for (int i = 0; i < 8; ++i) {
                Ptr p = round % 2 == 0 ? pool.top() : pool.top(taker);
                EXPECT_EQ(p->value, 0) << "round " << round;
                p->value = round + 1;
                // Moving p into the vector leaves the count at 2, one reference for the pool and
                // one for the vector. A count of 1 would make the entry look free.
                taken.push_back(std::move(p));
            }
        });
        take.join();
        EXPECT_EQ(pool.lastUser(), taker);
        std::set<Entry*> seen;
        for (const Ptr& p : taken) {
            EXPECT_EQ(p.count(), 2);
            seen.insert(p.get());
        }
        // Eight hand-outs must give eight different entries; a repeated one would leave the set
        // smaller than all.
        EXPECT_EQ(seen, all) << "round " << round;
        // Clearing the vector on a second thread drops the outside references there, and the next
        // round on a new thread has to find all entries free.
        std::thread drop([&] { taken.clear(); });
        drop.join();
    }
    for (Entry* e : all)
        EXPECT_EQ(e->resets, 50);
    EXPECT_EQ(pool.size(), 8u);
}

TEST(CGeneralPtrPoolThreads, EachThreadsOwnPoolKeepsItsEntries) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            // The pool and its entries are created, used and destroyed inside one thread, so
            // nothing but the failure counters is shared.
            Pool pool("thread pool");
            for (int i = 0; i < 4; ++i)
                pool.push(Ptr(new Entry));
            const uint32_t me = qel::platform::currentThreadNumber();
            for (int r = 0; r < kRounds; ++r) {
                Ptr a = pool.top(me);
                Ptr b = pool.top(me);
                if (a.get() == b.get() || a->value != 0 || b->value != 0 || a.count() != 2)
                    ++failures[t];
                a->value = b->value = r + 1;
            }
            // Every hand-out passed this thread's number, so no other value may remain.
            if (pool.lastUser() != me)
                ++failures[t];
        });
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

} // namespace
