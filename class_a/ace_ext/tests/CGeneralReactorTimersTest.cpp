// class_a/ace_ext/tests/CGeneralReactorTimersTest.cpp
#include "class_a/ace_ext/CMTReactor.h"
#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/ace_ext/tests/ReactorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace qel::test;

namespace {

// Gives a distinct address for each n from 0 to 7, so a test can tell by pointer comparison which
// timer's argument came back. The array is static, so tag(1) at scheduling and tag(1) in an
// expected log are the same address.
const void* tag(int n) {
    static const int tags[8] = {};
    return &tags[n];
}

/// Runs the loop on the calling thread until `done` says so or the guard time passes.
template <class Reactor, class Done>
bool loopUntil(Reactor& reactor, Done done) {
    // Fixed once before the loop, so the guard time covers the whole run and not each turn.
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Made anew on each turn, since ACE's handle_events may reduce the value it is given to
        // the time left. The 0.1 s limit also brings control back to the deadline check when
        // nothing happens.
        ACE_Time_Value tenth(0, 100000);
        if (reactor.handle_events(&tenth) < 0)
            return false;
    }
    return true;
}

// Holds no state: each test builds its own reactor, after its handlers, so that the reactor is
// destroyed first and its timers never outlast the handlers they point to.
template <class Reactor>
class ReactorTimers : public ::testing::Test {};

using Reactors = ::testing::Types<qel::CSTReactor, qel::CMTReactor>;
// Supplies the suffix GoogleTest puts on the suite name, as in ReactorTimers/Token. Any type other
// than CSTReactor is called Token, so a third entry in Reactors needs a branch of its own.
struct ReactorNames {
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, qel::CSTReactor> ? "SingleThread" : "Token";
    }
};
TYPED_TEST_SUITE(ReactorTimers, Reactors, ReactorNames);

TYPED_TEST(ReactorTimers, FireInExpiryOrderWithTheirArguments) {
    std::vector<Upcall> log;
    RecordingHandler h(&log);
    TypeParam reactor;
    // Scheduled as 60, 20 and 40 ms, so the order of scheduling (3, 1, 2) differs from the order
    // of expiry (1, 2, 3).
    reactor.schedule_timer(&h, tag(3), ACE_Time_Value(0, 60000));
    reactor.schedule_timer(&h, tag(1), ACE_Time_Value(0, 20000));
    reactor.schedule_timer(&h, tag(2), ACE_Time_Value(0, 40000));
    ASSERT_TRUE(loopUntil(reactor, [&] { return h.count("timeout") == 3; }));
    // Compares the whole log, so an extra recorded upcall fails the test as well as a wrong order.
    EXPECT_EQ(log, (std::vector<Upcall>{{"timeout", ACE_INVALID_HANDLE, 0, tag(1)},
                                        {"timeout", ACE_INVALID_HANDLE, 0, tag(2)},
                                        {"timeout", ACE_INVALID_HANDLE, 0, tag(3)}}));
}

TYPED_TEST(ReactorTimers, ALoopWithOnlyADueTimerRunsItAndAnswersZero) {
    RecordingHandler h;
    TypeParam reactor;
    reactor.schedule_timer(&h, nullptr, ACE_Time_Value::zero);
    // Called without a time limit, so it returns only because the timer is already due. The answer
    // stays 0 although one timeout ran: timer firings are not counted in it.
    EXPECT_EQ(reactor.handle_events(), 0);
    EXPECT_EQ(h.count("timeout"), 1u);
}

TYPED_TEST(ReactorTimers, TheLoopWaitsForTheEarliestTimer) {
    RecordingHandler h;
    TypeParam reactor;
    // Taken before the timer is scheduled: the 30 ms run from there, and a thread that is kept
    // waiting between the two calls must not make the wait look short.
    const auto started = std::chrono::steady_clock::now();
    reactor.schedule_timer(&h, nullptr, ACE_Time_Value(0, 30000));
    // No time limit: only the timer can end this wait.
    while (h.count("timeout") == 0)
        ASSERT_GE(reactor.handle_events(), 0);
    // Only the lower bound is checked; a busy machine may lengthen the wait without failing the
    // test.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(30));
}

TYPED_TEST(ReactorTimers, CancelledTimersDoNotFire) {
    RecordingHandler a, b;
    TypeParam reactor;
    // Both handlers own two timers: cancelling by id must take one of a's and leave the other,
    // while cancelling by handler must take both of b's.
    const long id = reactor.schedule_timer(&a, nullptr, ACE_Time_Value(0, 10000));
    reactor.schedule_timer(&b, nullptr, ACE_Time_Value(0, 10000));
    reactor.schedule_timer(&b, nullptr, ACE_Time_Value(0, 10000));
    reactor.schedule_timer(&a, tag(1), ACE_Time_Value(0, 30000));
    EXPECT_EQ(reactor.cancel_timer(id), 1);
    // The id is spent after the first cancellation, so a repeat finds nothing and answers 0.
    EXPECT_EQ(reactor.cancel_timer(id), 0);
    EXPECT_EQ(reactor.cancel_timer(&b), 2);
    // The surviving timer is due 20 ms after the cancelled ones would have been, so once it has
    // fired they have had their chance to show up.
    ASSERT_TRUE(loopUntil(reactor, [&] { return a.count("timeout") == 1; }));
    EXPECT_EQ(a.calls(), (std::vector<Upcall>{{"timeout", ACE_INVALID_HANDLE, 0, tag(1)}}));
    EXPECT_EQ(b.count("timeout"), 0u);
}

TYPED_TEST(ReactorTimers, IntervalTimersRepeatUntilCancelled) {
    RecordingHandler h;
    TypeParam reactor;
    const long id =
        reactor.schedule_timer(&h, nullptr, ACE_Time_Value(0, 1000), ACE_Time_Value(0, 1000));
    ASSERT_TRUE(loopUntil(reactor, [&] { return h.count("timeout") >= 3; }));
    // The id stays valid across firings and across the change of interval; the next wait shows
    // that the timer still repeats, from 3 firings to at least 5.
    EXPECT_EQ(reactor.reset_timer_interval(id, ACE_Time_Value(0, 2000)), 0);
    ASSERT_TRUE(loopUntil(reactor, [&] { return h.count("timeout") >= 5; }));
    EXPECT_EQ(reactor.cancel_timer(id), 1);
    // Read after the cancellation. The 20 ms wait that follows spans ten intervals of 2 ms, so a
    // timer that was still alive would raise the count.
    const size_t fired = h.count("timeout");
    ACE_Time_Value wait(0, 20000);
    reactor.handle_events(&wait);
    EXPECT_EQ(h.count("timeout"), fired);
}

TYPED_TEST(ReactorTimers, ATimeoutAnsweringMinusOneCancelsTheHandlersTimers) {
    RecordingHandler h;
    h.timeoutResult = -1;
    TypeParam reactor;
    reactor.schedule_timer(&h, nullptr, ACE_Time_Value::zero, ACE_Time_Value(0, 1000));
    // An hour away, so it cannot fire here. It shows that the -1 removes every timer of the
    // handler, not just the one that fired, which is why cancel_timer finds 0 left.
    reactor.schedule_timer(&h, tag(1), ACE_Time_Value(3600));
    reactor.handle_events();
    EXPECT_EQ(h.count("timeout"), 1u);
    EXPECT_EQ(h.count("close"), 1u); // handle_close(-1, TIMER_MASK) from the cancellation
    EXPECT_EQ(reactor.cancel_timer(&h), 0);
}

TYPED_TEST(ReactorTimers, OneDispatchFiresASlowIntervalTimerOnce) {
    // Each firing takes three intervals, so the timer is due again as soon as it returns.
    SlowTimer timer(std::chrono::milliseconds(3), 50);
    RecordingHandler other;
    TypeParam reactor;
    reactor.schedule_timer(&timer, nullptr, ACE_Time_Value::zero, ACE_Time_Value(0, 1000));
    reactor.schedule_timer(&other, nullptr, ACE_Time_Value(0, 2000));
    // After call n the slow timer has fired n times. A dispatch that went on until nothing was due
    // would keep firing it, because each 3 ms run leaves the 1 ms interval overdue again.
    for (int call = 1; call <= 3; ++call) {
        reactor.handle_events();
        ASSERT_EQ(timer.fired(), call);
    }
    // Due while the slow one ran: fired by a later call, not forgotten.
    EXPECT_EQ(other.count("timeout"), 1u);
    // Answers 1 because the interval timer is still scheduled after its three firings.
    EXPECT_EQ(reactor.cancel_timer(&timer), 1);
}

TYPED_TEST(ReactorTimers, ATimerFromAnotherThreadWakesAWaitWithoutDeadline) {
    // Each round: the loop waits with no time limit and nothing else to wake it; only the
    // timer that another thread schedules meanwhile can end the wait in time.
    RecordingHandler h;
    TypeParam reactor;
    for (size_t round = 1; round <= 20; ++round) {
        std::atomic<bool> abandon{false};
        // Released just before the loop's first handle_events, so the timer may arrive shortly
        // before the wait or during it; either way the wait has to end.
        std::latch looping(1);
        auto loop = std::async(std::launch::async, [&] {
            looping.count_down();
            // The handler is shared by all rounds and its count adds up, so round 5 waits for the
            // fifth timeout in total.
            while (h.count("timeout") < round && !abandon.load())
                if (reactor.handle_events() < 0)
                    return false;
            return !abandon.load();
        });
        looping.wait();
        std::thread([&] { reactor.schedule_timer(&h, nullptr, ACE_Time_Value(0, 1000)); }).join();
        const bool fired = h.waitFor("timeout", round);
        // The future from std::async blocks in its destructor until the loop ends, so the loop
        // must be released before the failing ASSERT leaves the round. The flag is set before
        // notify so that the woken loop sees it.
        if (!fired) {
            abandon.store(true); // let the loop go so that the failure is reported
            reactor.notify();
        }
        ASSERT_TRUE(fired) << "round " << round;
        ASSERT_EQ(loop.wait_for(kGuard), std::future_status::ready);
        EXPECT_TRUE(loop.get());
    }
}

TEST(ReactorTimersMT, ManyThreadsScheduleAndCancelWhileTheLoopRuns) {
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    // One pair of handlers per thread, so the counts can be checked thread by thread. Declared
    // before the reactor, which is given raw pointers to them.
    std::vector<std::unique_ptr<RecordingHandler>> kept, cancelled;
    for (int t = 0; t < kThreads; ++t) {
        kept.push_back(std::make_unique<RecordingHandler>());
        cancelled.push_back(std::make_unique<RecordingHandler>());
    }
    qel::CMTReactor reactor;
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        while (!stop.load())
            reactor.handle_events();
    });
    std::vector<std::thread> schedulers;
    for (int t = 0; t < kThreads; ++t)
        schedulers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // The delays cycle through 0, 500, 1000, 1500 and 2000 microseconds, so new timers
                // often expire before ones already scheduled, and some fire while others are being
                // added.
                reactor.schedule_timer(kept[t].get(), nullptr, ACE_Time_Value(0, 500 * (i % 5)));
                // With an hour to run it cannot fire before the cancellation below, so that must
                // find exactly one timer.
                const long id =
                    reactor.schedule_timer(cancelled[t].get(), nullptr, ACE_Time_Value(3600));
                EXPECT_EQ(reactor.cancel_timer(id), 1);
            }
        });
    for (auto& s : schedulers)
        s.join();
    // Wait for all 200 firings per handler before stopping, since the loop dispatches nothing more
    // once it has seen the flag.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(kept[t]->waitFor("timeout", kEach)) << "thread " << t;
    // The flag goes first: the loop may be waiting without a time limit, and if notify woke it
    // before the flag was set it could go back to waiting.
    stop.store(true);
    reactor.notify();
    loop.join();
    // Checked again after the loop has ended, when no firing can still be under way: exactly 200
    // each, so a timer that fired twice would show.
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(kept[t]->count("timeout"), size_t(kEach));
        EXPECT_EQ(cancelled[t]->count("timeout"), 0u);
    }
}

} // namespace
