// class_a/standard/tests/CGeneralPtrPoolTest.cpp
#include "class_a/standard/CGeneralPtrPool.h"

#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CSTOwnerPolicy.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using qel::test::expectFailure;

namespace {

// Exercises a pool of reference-counted pointers that hands out the same entries again and again.
// An entry is free while the pool holds its only reference; handing it out adds a second one, and
// dropping that makes it free without any call to the pool. Before each hand-out the entry is
// blanked by its own reset or by a function the caller supplies, and the counter in Entry tells
// the two apart. A random run is compared step by step with a plain queue model, and the thread
// tests pass entries between threads or give each thread its own pool.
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

// Entries are pushed at the front and move to the back when taken, so b comes first and a second.
// With both held the pool has nothing to give and throws, naming its size.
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
    // Dropping the outside reference brings b's count back to 1, which is all it takes to make it
    // available again.
    first = Ptr();
    Ptr again = pool.top();
    EXPECT_EQ(again.get(), b);
    EXPECT_EQ(again->value, 0);
    // One reset for each of b's two hand-outs; the second also cleared the 7 written through
    // first.
    EXPECT_EQ(again->resets, 2);
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool.string(), "");
    // The call without a thread number must record a user as well.
    EXPECT_NE(pool.lastUser(), 0u);
}

// The supplied function runs instead of reset, so value becomes 42 while resets stays at 0.
TEST(CGeneralPtrPool, ARecyclingHandOutChecksAsTopAndRecyclesInPlaceOfReset) {
    Pool pool("entries");
    int calls = 0;
    const auto recycle = [&](Entry& entry) {
        ++calls;
        entry.value = 42;
    };
    expectFailure<qel::CGeneralPtrPoolSizeException>([&] { pool.top(1, recycle); },
                                                     "Cache miss in smart pointer pool.",
                                                     "Cache 'entries' is empty.");
    Entry* a = new Entry;
    pool.push(Ptr(a));
    Ptr held = pool.top(1, recycle);
    EXPECT_EQ(held.get(), a);
    EXPECT_EQ(a->value, 42);
    EXPECT_EQ(a->resets, 0);
    EXPECT_EQ(held.count(), 2);
    expectFailure<qel::CGeneralPtrPoolSizeException>([&] { pool.top(1, recycle); },
                                                     "Cache miss in smart pointer pool.",
                                                     "Cache 'entries' with size 1 is too small.");
    // Neither failed attempt, on the empty pool or on the exhausted one, may call the function.
    EXPECT_EQ(calls, 1);
    held = Ptr();
    // The returned pointer is a temporary that dies at the end of this statement, so a is free
    // again for the next hand-out.
    EXPECT_EQ(pool.top(7, recycle).get(), a);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(pool.lastUser(), 7u);
    EXPECT_EQ(pool.top(8).get(), a);
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(a->value, 0);
}

TEST(CGeneralPtrPool, TakingAFreeFrontEntryInLineChangesNothingWhenThereIsNone) {
    Pool pool("entries");
    int calls = 0;
    const auto recycle = [&](Entry& entry) {
        ++calls;
        entry.value = 5;
    };
    EXPECT_EQ(pool.takeFree(3, recycle), nullptr); // empty
    Entry* a = new Entry;
    Entry* b = new Entry;
    pool.push(Ptr(a));
    pool.push(Ptr(b));
    // The result points at the pool's own pointer and adds no reference. The entry therefore still
    // counts as free until the caller copies it, which is why heldB is made before the next
    // hand-out.
    const Ptr* front = pool.takeFree(3, recycle);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->get(), b);
    EXPECT_EQ(front->count(), 1); // the pool's own; the caller copies it to hold it
    EXPECT_EQ(b->value, 5);
    EXPECT_EQ(pool.lastUser(), 3u);
    Ptr heldB = *front;
    Ptr heldA = pool.top(4);
    EXPECT_EQ(heldA.get(), a);
    // Both held: the front is not free, so nothing is taken or recycled and no user is noted.
    EXPECT_EQ(pool.takeFree(9, recycle), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pool.lastUser(), 4u);
    EXPECT_EQ(heldA.count(), 2);
    EXPECT_EQ(heldB.count(), 2);
    // With the front (b) held and a free behind it, only top gathers and hands out a.
    heldA = Ptr();
    // takeFree looks at the front alone and gives up when that entry is held, even though a is
    // free behind it. A null result thus does not mean that the pool is exhausted.
    EXPECT_EQ(pool.takeFree(9, recycle), nullptr);
    EXPECT_EQ(pool.top(9, recycle).get(), a);
    EXPECT_EQ(calls, 2);
}

// The pool's destructor gives up its own reference only, so the count falls from 2 to 1 and the
// entry stays usable until kept goes.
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

/// The pool's order as a plain queue of entry numbers: free entries are taken from the front and
/// go to the back, new ones come in at the front, and a held front gathers the free entries at
/// the front first (each free one swapped forward in turn).
class PoolModel {
public:
    void push(int id) { _order.push_front(id); }
    // The entry keeps its place in _order; only the mark that it is held goes away, just as the
    // pool learns of a release through the count.
    void release(int id) { _held.erase(id); }
    /// The entry taken, or -1 (empty) or -2 (too small).
    int top() {
        if (_order.empty())
            return -1;
        // Free entries are swapped forward past held ones. With 1 and 3 held, the order 1 2 3 4
        // becomes 2 1 3 4 and then 2 4 3 1. The free ones keep their order while the held ones may
        // not, and the pool has to match both for later hand-outs to agree.
        if (_held.count(_order.front()) != 0) {
            size_t write = 0;
            for (size_t read = 0; read < _order.size(); ++read)
                if (_held.count(_order[read]) == 0) {
                    std::swap(_order[read], _order[write]);
                    ++write;
                }
            // A front that is still held after the pass means that no free entry was found.
            if (_held.count(_order.front()) != 0)
                return -2;
        }
        const int id = _order.front();
        _order.pop_front();
        _order.push_back(id);
        _held.insert(id);
        return id;
    }

private:
    // Holds every entry ever pushed, free or held; _held names the subset that is out.
    std::deque<int> _order;
    std::set<int> _held;
};

TEST(CGeneralPtrPool, HandsOutEntriesInTheOrderOfAPlainQueueOverLongMixedRuns) {
    for (uint32_t seed : {1u, 7u, 42u, 977u, 65537u}) {
        SCOPED_TRACE(seed);
        Pool pool("mixed");
        PoolModel model;
        std::map<int, Ptr> holders;
        // Translates addresses to the model's numbers. The pool keeps every entry alive for the
        // whole run, so no address can be reused for a second entry.
        std::map<Entry*, int> ids;
        int next = 0;
        uint32_t state = seed;
        auto roll = [&state](uint32_t range) {
            // The 32-bit arithmetic wraps by design, and the same seed repeats the same run. The
            // result uses the upper half because the low bits of such a generator repeat after
            // short periods.
            state = state * 1103515245u + 12345u;
            return (state >> 16) % range;
        };
        for (int step = 0; step < 3000; ++step) {
            const uint32_t action = roll(10);
            // Two rolls in ten push an entry and four release one. The other four take an entry,
            // as do release rolls while nobody holds anything.
            if (action < 2) {
                Entry* entry = new Entry;
                ids[entry] = next;
                pool.push(Ptr(entry));
                model.push(next++);
            } else if (action < 6 && !holders.empty()) {
                auto it = holders.begin();
                std::advance(it, roll(static_cast<uint32_t>(holders.size())));
                model.release(it->first);
                holders.erase(it);
            } else {
                // The model advances first and decides what the pool has to do. A negative value
                // means that takeFree must return null and top must throw.
                const int expected = model.top();
                // Every other hand-out tries the in-line free front first and falls back to
                // top, as the option factory does: together they hand out what top alone does.
                const bool inLine = roll(2) == 0;
                const Ptr* front =
                    inLine ? pool.takeFree(1, [](Entry& entry) { entry.reset(); }) : nullptr;
                if (expected < 0) {
                    EXPECT_EQ(front, nullptr) << step;
                    EXPECT_THROW(pool.top(), qel::CGeneralPtrPoolSizeException) << step;
                    continue;
                }
                // Copying the pointer takes the reference that marks the entry as held. A null
                // front is normal here whenever a held entry blocks the free ones.
                Ptr taken = front != nullptr ? *front : pool.top();
                ASSERT_EQ(ids[taken.get()], expected) << step;
                EXPECT_EQ(taken->value, 0);
                taken->value = step;
                holders[expected] = taken;
            }
            // Hand-outs never remove an entry, so the size equals the number of pushes so far.
            ASSERT_EQ(pool.size(), static_cast<uint64_t>(next));
        }
    }
}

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
                // Even rounds let the pool find the calling thread itself and odd rounds pass the
                // number in. Both must leave the same last user.
                Ptr p = round % 2 == 0 ? pool.top() : pool.top(taker);
                EXPECT_EQ(p->value, 0) << "round " << round;
                p->value = round + 1;
                taken.push_back(std::move(p));
            }
        });
        // Joining before the vector and taker are read keeps the threads from overlapping and
        // makes their writes visible here.
        take.join();
        EXPECT_EQ(pool.lastUser(), taker);
        std::set<Entry*> seen;
        for (const Ptr& p : taken) {
            EXPECT_EQ(p.count(), 2);
            seen.insert(p.get());
        }
        EXPECT_EQ(seen, all) << "round " << round;
        std::thread drop([&] { taken.clear(); });
        drop.join();
    }
    // Each of the 50 rounds hands out all eight entries once, which gives exactly 50 resets for
    // each.
    for (Entry* e : all)
        EXPECT_EQ(e->resets, 50);
    EXPECT_EQ(pool.size(), 8u);
}

TEST(CGeneralPtrPoolThreads, EachThreadsOwnPoolKeepsItsEntries) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    // Each thread writes to its own element, and the main thread reads them after the joins, so
    // the counters need no lock.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            Pool pool("thread pool");
            for (int i = 0; i < 4; ++i)
                pool.push(Ptr(new Entry));
            const uint32_t me = qel::platform::currentThreadNumber();
            for (int r = 0; r < kRounds; ++r) {
                // Two of four entries are out at a time and both return when the loop body ends,
                // so the pool never runs dry. The non-zero value written below makes a missing
                // reset show up in a later round.
                Ptr a = pool.top(me);
                Ptr b = pool.top(me);
                if (a.get() == b.get() || a->value != 0 || b->value != 0 || a.count() != 2)
                    ++failures[t];
                a->value = b->value = r + 1;
            }
            if (pool.lastUser() != me)
                ++failures[t];
        });
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

} // namespace
