// platform/tests/ThreadExitHookTest.cpp
#include "platform/ThreadExitHook.h"

#include "platform/ManualResetEvent.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qel::platform {
namespace {

/// The thread numbers a hook was told about, and on which thread each call ran.
struct Ended {
    // Both vectors grow under one lock, so the same index in each belongs to the same call.
    void add(uint32_t number) {
        std::lock_guard<std::mutex> guard(_mutex);
        _numbers.push_back(number);
        _callers.push_back(currentThreadNumber());
    }
    // Returns a copy made under the lock, so the caller can compare it while other threads still
    // end.
    std::vector<uint32_t> numbers() {
        std::lock_guard<std::mutex> guard(_mutex);
        return _numbers;
    }
    std::vector<uint32_t> callers() {
        std::lock_guard<std::mutex> guard(_mutex);
        return _callers;
    }
    // Callbacks run on the ending threads and may therefore overlap.
    std::mutex _mutex;
    std::vector<uint32_t> _numbers;
    std::vector<uint32_t> _callers;
};

TEST(ThreadExitHook, RunsOnTheEndingThreadWithItsNumber) {
    Ended ended;
    // The callback holds a reference to ended, so ended is declared first and is destroyed after
    // the hook.
    ThreadExitHook hook([&](uint32_t n) { ended.add(n); });
    uint32_t number = 0;
    // join() returns after the thread's exit work is done, so the callback has finished and number
    // is written by the next line.
    std::thread([&] { number = currentThreadNumber(); }).join();
    EXPECT_EQ(ended.numbers(), std::vector<uint32_t>{number});
    // The caller's number equals the ended thread's number: the callback ran on that very thread,
    // and currentThreadNumber() still gave the old number during its end.
    EXPECT_EQ(ended.callers(), std::vector<uint32_t>{number});
}

// Two separate cases: the first thread ends under a living hook but never asked for a number, the
// second has a number but ends after the hook is gone.
TEST(ThreadExitHook, IgnoresThreadsWithoutANumberAndStopsWithTheHook) {
    Ended ended;
    {
        ThreadExitHook hook([&](uint32_t n) { ended.add(n); });
        std::thread([] {}).join();
    }
    std::thread([] { currentThreadNumber(); }).join();
    EXPECT_TRUE(ended.numbers().empty());
}

TEST(ThreadExitHook, EveryLivingHookHearsOfEveryEnd) {
    Ended first;
    Ended second;
    ThreadExitHook a([&](uint32_t n) { first.add(n); });
    ThreadExitHook b([&](uint32_t n) { second.add(n); });
    std::vector<uint32_t> numbers(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < numbers.size(); ++i)
        threads.emplace_back([&numbers, i] { numbers[i] = currentThreadNumber(); });
    for (auto& t : threads)
        t.join();
    // The four threads may end in any order, so the lists are compared sorted.
    auto sorted = [](std::vector<uint32_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(first.numbers()), sorted(numbers));
    EXPECT_EQ(sorted(second.numbers()), sorted(numbers));
}

TEST(ThreadExitHook, ACallbackMayCreateAndDestroyOtherHooks) {
    Ended late;
    std::unique_ptr<ThreadExitHook> victim;
    std::unique_ptr<ThreadExitHook> created;
    bool victimRan = false;
    // Hooks are visited newest first: the remover runs before its victim.
    victim = std::make_unique<ThreadExitHook>([&](uint32_t) { victimRan = true; });
    // At the first end this destroys the victim before its turn and makes a hook that is not
    // visited in that round. At the second end the created hook is newer, so it records the number
    // first; then this callback replaces it with another one that again hears nothing of the
    // current end. That leaves exactly one number in late.
    ThreadExitHook remover([&](uint32_t) {
        victim.reset();
        created = std::make_unique<ThreadExitHook>([&](uint32_t n) { late.add(n); });
    });
    std::thread([] { currentThreadNumber(); }).join();
    EXPECT_FALSE(victimRan);
    EXPECT_TRUE(late.numbers().empty()) << "a hook made during an end hears only later ends";
    uint32_t number = 0;
    std::thread([&] { number = currentThreadNumber(); }).join();
    EXPECT_EQ(late.numbers(), std::vector<uint32_t>{number});
    created.reset();
}

// The events force the order: callback entered, destruction begun, callback released, destruction
// finished.
TEST(ThreadExitHook, DestroyingWaitsForARunningCallback) {
    ManualResetEvent entered;
    ManualResetEvent proceed;
    ManualResetEvent destroyed;
    bool finished = false;
    auto hook = std::make_unique<ThreadExitHook>([&](uint32_t) {
        entered.set();
        proceed.wait();
        finished = true;
    });
    std::thread ending([] { currentThreadNumber(); });
    // The destroyer may start only once the callback is running; earlier, it could remove the hook
    // before the thread's end reached it, and there would be nothing to wait for.
    entered.wait();
    std::thread destroyer([&] {
        hook.reset();
        destroyed.set();
    });
    // A correct hook keeps the destroyer waiting; a broken one lets it through here.
    EXPECT_FALSE(destroyed.waitFor(std::chrono::milliseconds(100)));
    proceed.set();
    destroyer.join();
    ending.join();
    EXPECT_TRUE(finished);
}

// Long enough for any thread end on a loaded machine; only a fault uses it up.
constexpr std::chrono::milliseconds kDeadline{10000};

TEST(ThreadExitHook, ACallbackMayWaitForTheEndOfAnotherThread) {
    ManualResetEvent helperEnded;
    // Both numbers start at 0, which no thread is given, so neither comparison can match before
    // its thread has stored its own.
    std::atomic<uint32_t> outer{0};
    std::atomic<uint32_t> helperNumber{0};
    std::thread helper;
    bool heard = false;
    // Runs twice, nested in time: for the outer thread it starts the helper and waits, and
    // meanwhile the helper's end calls it on the helper's thread, which sets the event.
    ThreadExitHook hook([&](uint32_t n) {
        if (n == helperNumber.load()) {
            helperEnded.set();
            return;
        }
        if (n != outer.load())
            return;
        // As a join would, bounded: a hook that holds other ends up meanwhile fails here.
        helper = std::thread([&] { helperNumber = currentThreadNumber(); });
        heard = helperEnded.waitFor(kDeadline);
    });
    std::thread([&] { outer = currentThreadNumber(); }).join();
    // The helper was started inside the outer thread's callback, so the handle is there to join
    // once the outer thread has been joined.
    helper.join();
    EXPECT_TRUE(heard) << "the end of a thread waited for from a callback was held up";
}

TEST(ThreadExitHook, ALongCallbackHoldsUpOnlyItsOwnThread) {
    ManualResetEvent entered;
    ManualResetEvent proceed;
    ManualResetEvent otherHeard;
    std::atomic<uint32_t> slow{0};
    std::atomic<uint32_t> other{0};
    ThreadExitHook hook([&](uint32_t n) {
        if (n == slow.load()) {
            entered.set();
            // 30 s outlasts the two waits of up to 10 s each that the test makes before it sets
            // proceed, so the slow callback cannot end early and hide a hold-up.
            proceed.waitFor(kDeadline * 3);
        } else if (n == other.load()) {
            otherHeard.set();
        }
    });
    std::thread slowThread([&] { slow = currentThreadNumber(); });
    ASSERT_TRUE(entered.waitFor(kDeadline));
    // Another thread makes and drops a hook (as a new per-thread table does) and ends.
    ManualResetEvent made;
    std::thread otherThread([&] {
        other = currentThreadNumber();
        {
            ThreadExitHook mine([](uint32_t) {});
        }
        // Set after the inner scope closes, so it covers the hook's destruction as well as its
        // construction.
        made.set();
    });
    const bool wasMade = made.waitFor(kDeadline);
    const bool wasHeard = otherHeard.waitFor(kDeadline);
    // The results are kept and checked after the joins: the slow thread must be released first, or
    // joining it would last until its own limit.
    proceed.set();
    otherThread.join();
    slowThread.join();
    EXPECT_TRUE(wasMade) << "a hook's construction waited for another thread's callback";
    EXPECT_TRUE(wasHeard) << "a thread's end waited for another thread's callback";
}

TEST(ThreadExitHook, ACallbackMayDestroyItsOwnHook) {
    Ended later;
    Ended selfHeard;
    // Visited after the self-destroying hook, which is newer.
    ThreadExitHook after([&](uint32_t n) { later.add(n); });
    std::atomic<uint32_t> first{0};
    std::atomic<uint32_t> second{0};
    // Waited for by the test and again by the first thread's callback, so it has to stay set after
    // the first wait.
    ManualResetEvent secondInside;
    ManualResetEvent destroying;
    std::unique_ptr<ThreadExitHook> self;
    self = std::make_unique<ThreadExitHook>([&](uint32_t n) {
        selfHeard.add(n);
        if (n == second.load()) {
            // Still inside while the first thread's call destroys the hook: that waits for this.
            secondInside.set();
            destroying.waitFor(kDeadline);
        } else if (n == first.load()) {
            secondInside.waitFor(kDeadline);
            // Must come before the reset, which waits for the second thread's call, while that
            // call waits for this event. The other way round, both would stand still until the
            // deadline. The reset must not wait for the call it is made from.
            destroying.set();
            self.reset(); // nothing the callback captured is touched after this
        }
    });
    std::thread secondThread([&] { second = currentThreadNumber(); });
    // The first thread may start only when the second is inside the callback; otherwise the hook
    // could be destroyed with no other call running.
    ASSERT_TRUE(secondInside.waitFor(kDeadline));
    std::thread firstThread([&] { first = currentThreadNumber(); });
    firstThread.join();
    secondThread.join();
    EXPECT_EQ(self, nullptr);
    uint32_t third = 0;
    std::thread([&] { third = currentThreadNumber(); }).join();
    auto sorted = [](std::vector<uint32_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // The third thread ended after the hook was gone, so it appears only in the list of the older
    // hook.
    EXPECT_EQ(sorted(selfHeard.numbers()), sorted({first.load(), second.load()}));
    EXPECT_EQ(sorted(later.numbers()), sorted({first.load(), second.load(), third}))
        << "the hooks after one that destroyed itself hear every end";
}

TEST(ThreadExitHook, HooksComeAndGoWhileThreadsEnd) {
    std::atomic<uint64_t> heard{0};
    ThreadExitHook steady([&](uint32_t) { heard.fetch_add(1); });
    constexpr int kWorkers = 4;
    // 4 workers with 50 rounds each end 200 numbered threads, and steady must count exactly those.
    constexpr int kRounds = 50;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                // Atomic because threads of other workers' rounds may end while this hook lives
                // and count here too. For the same reason the check asks for at least 1, not
                // exactly 1.
                std::atomic<int> mine{0};
                auto hook = std::make_unique<ThreadExitHook>([&](uint32_t) { mine.fetch_add(1); });
                std::thread([] { currentThreadNumber(); }).join();
                // Waits for calls still running on other workers' threads, so none of them touches
                // mine after the round has left its scope.
                hook.reset();
                EXPECT_GE(mine.load(), 1) << "a hook that lived across an end hears it";
            }
        });
    for (auto& t : workers)
        t.join();
    // The workers themselves never took a number: only the rounds' threads count.
    EXPECT_EQ(heard.load(), uint64_t{kWorkers * kRounds});
}

} // namespace
} // namespace qel::platform
