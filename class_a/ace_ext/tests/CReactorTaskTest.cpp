// class_a/ace_ext/tests/CReactorTaskTest.cpp
#include "class_a/ace_ext/CReactorTask.h"
#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/standard/CMREvent.h"
#include "platform/ThreadNumber.h"

#include <ace/Event_Handler.h>
#include <ace/Select_Reactor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qel::test;

// Runs a function for each timer that expires, with the timer's argument.
class TimerHandler : public ACE_Event_Handler {
public:
    explicit TimerHandler(std::function<void(const void*)> onTimeout)
        : _onTimeout(std::move(onTimeout)) {}
    int handle_timeout(const ACE_Time_Value&, const void* arg) override {
        _onTimeout(arg);
        return 0;
    }

private:
    std::function<void(const void*)> _onTimeout;
};

bool waitFor(qel::CMREvent& event) {
    return event.wait(static_cast<int32_t>(kHangGuard.count()), 0) == 0;
}

// A timer handler that holds the reactor thread which runs it until released.
struct HeldThread {
    qel::CMREvent busy;
    qel::CMREvent release;
    TimerHandler handler{[this](const void*) {
        busy.signal();
        release.wait();
    }};

    /// Schedules the handler at once and waits until the task's thread is in it.
    template <class TASK>
    void hold(TASK& task) {
        ASSERT_GE(task.reactor()->schedule_timer(&handler, nullptr, ACE_Time_Value::zero), 0);
        ASSERT_TRUE(waitFor(busy));
    }
};

template <class R>
class CReactorTaskTest : public ::testing::Test {
protected:
    using Task = qel::CReactorTask<R>;
    TaskController controller;
};
TYPED_TEST_SUITE(CReactorTaskTest, qel::test::TaskReactors);

TYPED_TEST(CReactorTaskTest, TimerScheduledFromAnotherThreadFiresOnTheTaskThread) {
    typename TestFixture::Task task("test-reactor", 1, &this->controller);
    ASSERT_EQ(task.run(), 0);
    qel::CMREvent fired;
    std::atomic<uint32_t> firedOn{0};
    std::atomic<const void*> argument{nullptr};
    TimerHandler handler([&](const void* arg) {
        firedOn = qel::platform::currentThreadNumber();
        argument = arg;
        fired.signal();
    });
    int tag = 0;
    // The loop waits without a limit and has nothing else to do: only a wake-up lets the new
    // deadline count.
    ASSERT_GE(task.reactor()->schedule_timer(&handler, &tag, ACE_Time_Value(0, 1000)), 0);
    ASSERT_TRUE(waitFor(fired));
    EXPECT_EQ(argument.load(), &tag);
    EXPECT_NE(firedOn.load(), qel::platform::currentThreadNumber());
    EXPECT_EQ(task.threadIndex(firedOn), 0);
    EXPECT_EQ(task.stop(), 0);
    EXPECT_EQ(task.thr_count(), 0u);
}

TYPED_TEST(CReactorTaskTest, EveryKindOfExceptionIsReportedAndTheLoopGoesOn) {
    typename TestFixture::Task task("test-reactor", 1, &this->controller);
    ASSERT_EQ(task.run(), 0);
    enum Kind { Framework, Standard, Other, Fine };
    const Kind kinds[] = {Framework, Standard, Other, Fine};
    std::latch fine(1);
    TimerHandler handler([&](const void* arg) {
        switch (*static_cast<const Kind*>(arg)) {
        case Framework:
            throw qel::test::testFailure("Timer failed.");
        case Standard:
            throw std::runtime_error("timer broke");
        case Other:
            throw 7;
        case Fine:
            fine.count_down();
        }
    });
    for (const Kind& kind : kinds)
        ASSERT_GE(task.reactor()->schedule_timer(&handler, &kind, ACE_Time_Value::zero), 0);
    ASSERT_TRUE(this->controller.log.waitFor(3));
    fine.wait(); // the thread survived all three
    auto texts = this->controller.log.texts();
    std::sort(texts.begin(), texts.end());
    const std::vector<std::string> expected = {
        "Timer failed. (Test reason.)",
        "Unexpected exception in task 'test-reactor'. (Unknown exception.)",
        "Unexpected exception in task 'test-reactor'. (timer broke)",
    };
    EXPECT_EQ(texts, expected);
    for (const auto& e : this->controller.log.entries()) {
        EXPECT_TRUE(e.fromException) << e.text;
        EXPECT_EQ(e.level, qel::CException::Error) << e.text;
        if (e.text.rfind("Unexpected", 0) == 0) {
            EXPECT_EQ(e.method, "CReactorTask::_eventLoop");
            EXPECT_EQ(e.module, "ace_ext");
        }
    }
    EXPECT_EQ(task.stop(), 0);
}

TYPED_TEST(CReactorTaskTest, StopOnTheTaskThreadEndsTheLoopWithoutWaiting) {
    typename TestFixture::Task task("test-reactor", 1, &this->controller);
    ASSERT_EQ(task.run(), 0);
    qel::CMREvent stopped;
    std::atomic<int> inner{-1};
    TimerHandler handler([&](const void*) {
        inner = task.stop();
        stopped.signal();
    });
    ASSERT_GE(task.reactor()->schedule_timer(&handler, nullptr, ACE_Time_Value::zero), 0);
    ASSERT_TRUE(waitFor(stopped));
    EXPECT_EQ(inner.load(), 0);
    EXPECT_TRUE(task.stopping());
    EXPECT_EQ(task.stop(), 0);
    EXPECT_EQ(task.thr_count(), 0u);
}

TYPED_TEST(CReactorTaskTest, StopThatRunsOutOfRoundsLogsAndReturns) {
    typename TestFixture::Task task("test-reactor", 1, &this->controller);
    ASSERT_EQ(task.run(), 0);
    HeldThread held;
    ASSERT_NO_FATAL_FAILURE(held.hold(task));
    task.setStopRounds(2, ACE_Time_Value(0, 10000));
    EXPECT_EQ(task.stop(), 0);
    EXPECT_EQ(task.thr_count(), 1u); // still in the handler
    const auto entries = this->controller.log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Task 'test-reactor' did not stop within 20 milliseconds.");
    EXPECT_EQ(entries[0].level, qel::CException::Error);
    EXPECT_FALSE(entries[0].fromException);
    held.release.signal();
    // A later stop waits for the thread that has now left its handler.
    task.setStopRounds(1000000, ACE_Time_Value(1, 0));
    EXPECT_EQ(task.stop(), 0);
    EXPECT_EQ(task.thr_count(), 0u);
}

TYPED_TEST(CReactorTaskTest, DestroyingARunningTaskStopsItFirst) {
    std::atomic<int> fired{0};
    TimerHandler handler([&](const void*) { ++fired; });
    {
        typename TestFixture::Task task("test-reactor", 1, &this->controller);
        ASSERT_EQ(task.run(), 0);
        ASSERT_GE(task.reactor()->schedule_timer(&handler, nullptr, ACE_Time_Value(3600, 0)), 0);
    }
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(this->controller.log.entries().empty());
}

TYPED_TEST(CReactorTaskTest, TaskWithoutAControllerStillGoesOnAfterAnException) {
    typename TestFixture::Task task("test-reactor", 1);
    ASSERT_EQ(task.run(), 0);
    std::latch second(1);
    TimerHandler handler([&](const void* arg) {
        if (arg == nullptr)
            throw std::runtime_error("nobody listens");
        second.count_down();
    });
    int tag = 0;
    ASSERT_GE(task.reactor()->schedule_timer(&handler, nullptr, ACE_Time_Value::zero), 0);
    ASSERT_GE(task.reactor()->schedule_timer(&handler, &tag, ACE_Time_Value(0, 1000)), 0);
    second.wait();
    EXPECT_EQ(task.stop(), 0);
    EXPECT_EQ(task.masterController(), nullptr);
}

// The framework's reactor refuses wake-ups once its channel is full; stop goes on regardless.
TEST(CReactorTaskStop, FullWakeUpChannelDoesNotKeepStopFromEndingTheThread) {
    TaskController controller;
    qel::CReactorTask<qel::CSTReactor> task("test-reactor", 1, &controller);
    ASSERT_EQ(task.run(), 0);
    HeldThread held;
    ASSERT_NO_FATAL_FAILURE(held.hold(task));
    bool full = false;
    for (size_t i = 0; i <= qel::CReactorNotify::kDefaultCapacity && !full; ++i) {
        try {
            task.reactor()->notify();
        } catch (const qel::CExNotifyFull&) {
            full = true;
        }
    }
    ASSERT_TRUE(full);
    // Released while stop waits: the first round's wake-ups are refused, the thread ends anyway.
    task.setStopRounds(1000000, ACE_Time_Value(0, 10000));
    std::thread releaser([&] { held.release.signal(); });
    EXPECT_EQ(task.stop(), 0);
    releaser.join();
    EXPECT_EQ(task.thr_count(), 0u);
    EXPECT_TRUE(controller.log.entries().empty());
}

} // namespace
