// class_a/standard/tests/CMultiPtrTest.cpp
#include "class_a/standard/CMultiPtr.h"
#include "class_a/standard/CNRMutex.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/ManualResetEvent.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using qel::test::expectFailure;

namespace {

// Counts the live objects of its kind, so that tests see what was deleted.
struct Counted {
    static inline std::atomic<int> alive{0};
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

using Table = qel::CMultiPtr<int*, qel::CNRMutex>;
using CountedTable = qel::CMultiPtr<Counted*, qel::CNRMutex>;

// A thread that runs what it is given, one call at a time, and ends on finish().
class Worker {
public:
    Worker() : _thread([this] { _loop(); }) {}
    ~Worker() { finish(); }

    template <class F> auto run(F f) -> decltype(f()) {
        auto task = std::make_shared<std::packaged_task<decltype(f())()>>(std::move(f));
        auto result = task->get_future();
        {
            std::lock_guard<std::mutex> guard(_mutex);
            _jobs.push_back([task] { (*task)(); });
        }
        _changed.notify_one();
        return result.get();
    }
    uint32_t number() {
        return run([] { return qel::platform::currentThreadNumber(); });
    }
    /// Returns once the thread has ended, its thread-end work included.
    void finish() {
        if (!_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> guard(_mutex);
            _done = true;
        }
        _changed.notify_one();
        _thread.join();
    }

private:
    void _loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _changed.wait(lock, [this] { return _done || !_jobs.empty(); });
                if (_jobs.empty())
                    return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            job();
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::function<void()>> _jobs;
    bool _done = false;
    std::thread _thread;
};

uint32_t self() {
    return qel::platform::currentThreadNumber();
}

TEST(CMultiPtr, EachThreadReachesOnlyItsOwnEntry) {
    int mine = 1, theirs = 2;
    Table table;
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.exists());
    EXPECT_EQ(table.insert(&mine), 1u);
    Worker worker;
    EXPECT_FALSE(worker.run([&] { return table.exists(); }));
    EXPECT_EQ(worker.run([&] { return table.insert(&theirs); }), 2u);
    EXPECT_EQ(worker.run([&] { return table.get(); }), &theirs);
    EXPECT_EQ(table.get(), &mine);
    const Table& constTable = table;
    EXPECT_EQ(constTable.get(), &mine);
    EXPECT_EQ(worker.run([&] { return table.remove(); }), &theirs);
    EXPECT_EQ(table.get(), &mine);
    EXPECT_FALSE(table.empty());
}

TEST(CMultiPtr, LookupsWithoutAnEntryFailAndLeaveOthersAlone) {
    int mine = 1;
    Table table;
    table.insert(&mine);
    const Table& constTable = table;
    Worker worker;
    const auto modifying = worker.run([&] {
        return expectFailure([&] { table.get(); }, "Failed to find in a multi-pointer object.",
                             "No Thread Local Storage.");
    });
    const auto readOnly = worker.run([&] {
        return expectFailure([&] { constTable.get(); }, "Failed to find in a multi-pointer object.",
                             "No Thread Local Storage.");
    });
    const auto removal = worker.run([&] {
        return expectFailure([&] { table.remove(); }, "Failed to remove in a multi-pointer object.",
                             "No Thread Local Storage.");
    });
    EXPECT_EQ(modifying.className(), "qel::CMultiPtr<int*, qel::CNRMutex>*");
    EXPECT_EQ(readOnly.className(), "qel::CMultiPtr<int*, qel::CNRMutex> const*");
    EXPECT_EQ(modifying.method(), "CMultiPtr::get");
    EXPECT_EQ(readOnly.method(), "CMultiPtr::get");
    EXPECT_NE(modifying.line(), readOnly.line());
    EXPECT_EQ(removal.method(), "CMultiPtr::remove");
    for (const auto* e : {&modifying, &readOnly, &removal}) {
        EXPECT_EQ(e->file(), "class_a/standard/CMultiPtr.h");
        EXPECT_EQ(e->module(), "standard");
        EXPECT_EQ(e->errorCode(), 0);
        EXPECT_EQ(e->severity(), 4);
        EXPECT_EQ(e->object(), static_cast<const void*>(&table));
        EXPECT_EQ(e->message().id(), -1);
    }
    EXPECT_EQ(table.get(), &mine);
}

TEST(CMultiPtr, SecondInsertFailsWithTheDecimalThreadNumber) {
    int first = 1, second = 2;
    Table table;
    table.insert(&first);
    const auto e = expectFailure([&] { table.insert(&second); },
                                 "Failed to insert in a multi-pointer object for thread id " +
                                     std::to_string(self()) + ".",
                                 "Thread Local Storage already exists.");
    EXPECT_EQ(e.method(), "CMultiPtr::insert");
    EXPECT_EQ(table.get(), &first);
}

TEST(CMultiPtr, InsertCountsEveryThreadsEntry) {
    Worker w1, w2; // they outlive the table: their entries are not heap objects
    int a = 1, b = 2, c = 3;
    Table table;
    EXPECT_EQ(table.insert(&a), 1u);
    EXPECT_EQ(w1.run([&] { return table.insert(&b); }), 2u);
    EXPECT_EQ(w2.run([&] { return table.insert(&c); }), 3u);
}

TEST(CMultiPtr, NullPointerIsAnEntry) {
    Table table;
    table.insert(nullptr);
    EXPECT_TRUE(table.exists());
    EXPECT_FALSE(table.empty());
    EXPECT_EQ(table.get(), nullptr);
    EXPECT_EQ(table.remove(), nullptr);
    EXPECT_FALSE(table.exists());
}

TEST(CMultiPtr, RemoveHandsBackThePointerOnce) {
    int value = 5;
    Table table;
    table.insert(&value);
    EXPECT_EQ(table.remove(), &value);
    expectFailure([&] { table.remove(); }, "Failed to remove in a multi-pointer object.",
                  "No Thread Local Storage.");
    EXPECT_EQ(table.insert(&value), 1u); // the thread may insert again
}

TEST(CMultiPtr, ModifyingGetChangesTheStoredPointer) {
    int a = 1, b = 2;
    Table table;
    table.insert(&a);
    table.get() = &b;
    EXPECT_EQ(table.remove(), &b);
}

TEST(CMultiPtr, FirstPointerConstructorEntersTheCallingThread) {
    int value = 1;
    Table table(&value);
    EXPECT_EQ(table.get(), &value);
    Worker worker;
    EXPECT_FALSE(worker.run([&] { return table.exists(); }));
}

TEST(CMultiPtr, PopTakesTheLowestThreadNumberFirstFromAnyThread) {
    int a = 1, b = 2, c = 3;
    Table table;
    Worker wa, wb, wc;
    // Numbers are given on first use: fix them in the order a, b, c, then insert out of order.
    const uint32_t na = wa.number(), nb = wb.number(), nc = wc.number();
    ASSERT_LT(na, nb);
    ASSERT_LT(nb, nc);
    wc.run([&] { return table.insert(&c); });
    wa.run([&] { return table.insert(&a); });
    wb.run([&] { return table.insert(&b); });
    EXPECT_EQ(table.pop(), &a);
    EXPECT_EQ(wc.run([&] { return table.pop(); }), &b);
    EXPECT_EQ(table.pop(), &c);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.pop(), nullptr); // an empty table has nothing to give
}

TEST(CMultiPtr, DestroyingATableLeavesThePointeesAlone) {
    const int before = Counted::alive;
    auto mine = std::make_unique<Counted>();
    auto theirs = std::make_unique<Counted>();
    Worker worker;
    {
        CountedTable table;
        table.insert(mine.get());
        worker.run([&] { return table.insert(theirs.get()); });
    }
    EXPECT_EQ(Counted::alive, before + 2);
    worker.finish(); // the table is gone: the thread's end touches nothing
    EXPECT_EQ(Counted::alive, before + 2);
}

TEST(CMultiPtr, EndingThreadTakesItsEntryAndItsPointeeAlong) {
    const int before = Counted::alive;
    CountedTable table;
    Worker worker;
    const uint64_t count = worker.run([&] { return table.insert(new Counted); });
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(Counted::alive, before + 1);
    worker.finish();
    EXPECT_EQ(Counted::alive, before);
    EXPECT_TRUE(table.empty());
}

// Tells of its deletion, which its thread's end brings.
struct Announces {
    qel::platform::ManualResetEvent* gone;
    ~Announces() { gone->set(); }
};

// As a service's last user stops the service's thread: deleted as its own thread ends, it
// starts a helper thread that keeps an entry in a table, and waits (a join, bounded) for that
// thread's end to delete the entry.
struct StopsAHelper {
    std::thread* helper;
    qel::CMultiPtr<Announces*, qel::CNRMutex>* table;
    qel::platform::ManualResetEvent* gone;
    bool* stopped;
    ~StopsAHelper() {
        *helper = std::thread([t = table, g = gone] { t->insert(new Announces{g}); });
        *stopped = gone->waitFor(std::chrono::seconds(10));
    }
};

TEST(CMultiPtr, APointeeDeletedAtItsThreadsEndMayWaitForAnotherThreadsEnd) {
    qel::CMultiPtr<Announces*, qel::CNRMutex> helperTable;
    qel::CMultiPtr<StopsAHelper*, qel::CNRMutex> table;
    qel::platform::ManualResetEvent gone;
    std::thread helper;
    bool stopped = false;
    Worker worker;
    worker.run([&] {
        return table.insert(new StopsAHelper{&helper, &helperTable, &gone, &stopped});
    });
    worker.finish();
    helper.join();
    EXPECT_TRUE(stopped) << "the helper's end waited for the end of the thread waiting for it";
    EXPECT_TRUE(helperTable.empty());
}

TEST(CMultiPtr, RemovedEntryIsNotDeletedWhenItsThreadEnds) {
    const int before = Counted::alive;
    CountedTable table;
    Worker worker;
    Counted* removed = worker.run([&] {
        table.insert(new Counted);
        return table.remove();
    });
    worker.finish();
    EXPECT_EQ(Counted::alive, before + 1);
    delete removed;
}

TEST(CMultiPtr, CopiesShareThePointersAndOnlyTheInsertingTableDeletes) {
    const int before = Counted::alive;
    CountedTable original;
    Worker worker;
    Counted* inserted = new Counted;
    worker.run([&] { return original.insert(inserted); });
    CountedTable copy(original);
    CountedTable assigned;
    assigned = original;
    EXPECT_EQ(worker.run([&] { return copy.get(); }), inserted);
    EXPECT_EQ(worker.run([&] { return assigned.get(); }), inserted);
    worker.finish(); // deleted once, by the table it was inserted into
    EXPECT_EQ(Counted::alive, before);
    EXPECT_TRUE(original.empty());
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(assigned.empty());
}

TEST(CMultiPtr, SelfAssignmentKeepsTheTableTheOwner) {
    const int before = Counted::alive;
    CountedTable table;
    Worker worker;
    worker.run([&] { return table.insert(new Counted); });
    auto& same = table;
    table = same;
    worker.finish();
    EXPECT_EQ(Counted::alive, before);
}

TEST(CMultiPtr, AssignmentReplacesTheEntries) {
    Worker worker; // outlives the tables: its entry is no heap object
    int a = 1, b = 2;
    Table left, right;
    left.insert(&a);
    worker.run([&] { return right.insert(&b); });
    left = right;
    EXPECT_FALSE(left.exists());
    EXPECT_EQ(worker.run([&] { return left.get(); }), &b);
}

TEST(CMultiPtr, ConcurrentThreadsKeepTheirEntriesApart) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    Table table;
    std::latch start(kThreads);
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            int mine = 0;
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                if (table.exists())
                    ++faults;
                table.insert(&mine);
                if (table.get() != &mine || table.remove() != &mine)
                    ++faults;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(faults, 0);
    EXPECT_TRUE(table.empty());
}

} // namespace
