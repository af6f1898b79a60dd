// class_a/ace_ext/tests/CCommandQueueTaskTest.cpp
#include "class_a/ace_ext/CCommandQueueTask.h"
#include "class_a/ace_ext/CExQueueFull.h"
#include "class_a/ace_ext/tests/ReactorTestSupport.h"
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/standard/CMREvent.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace qel;

namespace {

using namespace qel::test;
using CommandPtr = qel::CICommandQueueTask::CommandPtr;

// Checks what senders can observe of the command queue task, once for every reactor type in
// TaskReactors: order, refusal by a full or closed queue, results and failures carried back, and
// drops at stop. A test runs a task on the fixture's controller, sends it commands and waits on a
// latch or a result before it reads what the task thread wrote. The occupy helper parks the task
// thread between the busy and release events, which makes the queue's content predictable.
// Commands refer to locals declared after the task, so each test stops the task before those
// locals go out of scope.
bool waitFor(qel::CMREvent& event) {
    return event.wait(static_cast<int32_t>(kHangGuard.count()), 0) == 0;
}

// Appends its number to the list of its sender; only the task thread writes the lists.
class SequenceCommand : public CAsyncCommand {
public:
    // Borrows seen and executed, so both must outlive the command.
    SequenceCommand(std::vector<int32_t>* seen, int32_t number, std::latch* executed)
        : CAsyncCommand("cmd-test-sequence", ""), _seen(seen), _number(number),
          _executed(executed) {}
    void execute(int32_t) override { _seen->push_back(_number); }
    // Counts here and not in execute, so the test's wait also covers the completion of each
    // command.
    void complete() override { _executed->count_down(); }

private:
    std::vector<int32_t>* _seen;
    int32_t _number;
    std::latch* _executed;
};

// R is the reactor type under test. The controller and the events are members, so they outlive any
// task that a test body declares as a local.
template <class R>
class CCommandQueueTaskTest : public ::testing::Test {
protected:
    using Task = qel::CCommandQueueTask<R>;

    /// Sends a command that occupies the task thread until release is signalled.
    void occupy(Task& task, std::function<void()> afterRelease = {}) {
        // The lambda copies afterRelease because the command outlives this call. That function
        // runs on the task thread before the command returns, so a stop issued there takes effect
        // ahead of everything queued behind it.
        task.sendCommand(CommandPtr(new FunctionCommand([this, afterRelease](int32_t) {
            busy.signal();
            release.wait();
            if (afterRelease)
                afterRelease();
        })));
        // Once busy is signalled the thread is inside the command, and later sends pile up in the
        // queue. A failed assertion here leaves only occupy, not the calling test.
        ASSERT_TRUE(waitFor(busy));
    }

    TaskController controller;
    // A test that occupies more than one task resets both events between rounds. A signal left
    // from the first round could otherwise let occupy return before the next thread is parked.
    qel::CMREvent busy;
    qel::CMREvent release;
};
// The fixture is a template, so the tests reach its members through this->.
TYPED_TEST_SUITE(CCommandQueueTaskTest, qel::test::TaskReactors);

TYPED_TEST(CCommandQueueTaskTest, CommandsFromFourSendersArriveOnceAndInOrder) {
    // A million through the framework's reactor; ACE's stands in with fewer.
    constexpr int kSenders = 4;
    // Four senders with 250000 commands each make the million; any other reactor type gets 4 *
    // 25000 = 100000.
    constexpr int32_t kPerSender = std::is_same_v<TypeParam, qel::CSTReactor> ? 250000 : 25000;
    typename TestFixture::Task task(&this->controller, "test-queue", 1);
    ASSERT_EQ(task.run(), 0);
    std::vector<std::vector<int32_t>> seen(kSenders);
    // Commands keep pointers to these inner vectors, so seen must not grow from here on. The
    // reserve spares the task thread reallocations.
    for (auto& list : seen)
        list.reserve(kPerSender);
    std::latch executed(kSenders * kPerSender);
    std::vector<std::thread> senders;
    // s is captured by value because the loop changes it while the threads run.
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&, s] {
            for (int32_t i = 0; i < kPerSender; ++i) {
                // Built once per number, outside the retry loop: a refused send repeats the same
                // command, so no number is skipped or created twice.
                CommandPtr command(
                    new SequenceCommand(&seen[static_cast<size_t>(s)], i, &executed));
                // Leaves only after an accepted send. Number i + 1 is not created before i is in
                // the queue, which is what makes the order per sender checkable.
                for (;;) {
                    try {
                        task.sendCommand(command);
                        break;
                    } catch (const qel::CExQueueFull&) {
                        // Full for the moment: nothing was queued. Back off, then send again.
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    }
                }
            }
        });
    for (auto& t : senders)
        t.join();
    // Joining the senders only proves that every command was accepted. The latch waits for those
    // still queued, which a stop at this point would drop.
    executed.wait();
    EXPECT_EQ(task.stop(), 0);
    for (int s = 0; s < kSenders; ++s) {
        const auto& list = seen[static_cast<size_t>(s)];
        // Guards the indexing below. The right size together with list[i] == i for every i rules
        // out loss, duplicates and swaps in one pass.
        ASSERT_EQ(list.size(), static_cast<size_t>(kPerSender)) << "sender " << s;
        for (int32_t i = 0; i < kPerSender; ++i)
            ASSERT_EQ(list[static_cast<size_t>(i)], i) << "sender " << s;
    }
    EXPECT_TRUE(this->controller.log.entries().empty());
}

TYPED_TEST(CCommandQueueTaskTest, FullQueueRefusesTheNextCommandAndLosesNoneItAccepted) {
    // The second round uses 3 to show that the limit follows setQueueCapacity and is not tied to
    // the default.
    for (size_t capacity : {qel::CReactorNotify::kDefaultCapacity, size_t{3}}) {
        this->busy.reset();
        this->release.reset();
        typename TestFixture::Task task(&this->controller, "test-queue", 1);
        // Holds in both rounds: a capacity set on one task does not carry over to the next.
        EXPECT_EQ(task.queueCapacity(), qel::CReactorNotify::kDefaultCapacity);
        task.setQueueCapacity(capacity);
        ASSERT_EQ(task.run(), 0);
        // The parked command has already left the queue and takes no slot. With capacity 3, three
        // more sends are accepted and pendingCommands reads 3.
        this->occupy(task);
        std::atomic<size_t> ran{0};
        std::latch executed(static_cast<std::ptrdiff_t>(capacity));
        for (size_t i = 0; i < capacity; ++i)
            task.sendCommand(CommandPtr(new FunctionCommand(
                [&](int32_t) { ++ran; }, [&] { executed.count_down(); }, "cmd-test-fill")));
        EXPECT_EQ(task.pendingCommands(), capacity);
        bool refusedRan = false;
        // The thread is still parked, so no slot can become free between the filling loop and this
        // send.
        const auto e = expectFailure<qel::CExQueueFull>(
            [&] {
                task.sendCommand(CommandPtr(new FunctionCommand([&](int32_t) { refusedRan = true; },
                                                                {}, "cmd-test-overflow")));
            },
            "Failed to send command 'cmd-test-overflow' to task 'test-queue'.",
            "Command queue overflow.");
        EXPECT_EQ(e.method(), "CCommandQueueTask::sendCommand") << capacity;
        EXPECT_EQ(e.module(), "ace_ext") << capacity;
        EXPECT_EQ(e.severity(), qel::CException::Error) << capacity;
        EXPECT_EQ(e.errorCode(), 0) << capacity;
        this->release.signal();
        // Waits before stop, because the accepted commands must run rather than be dropped.
        executed.wait();
        EXPECT_EQ(task.stop(), 0);
        EXPECT_EQ(ran, capacity);
        // Read only after stop, when the task thread can no longer write the plain bool.
        EXPECT_FALSE(refusedRan) << capacity;
    }
}

TYPED_TEST(CCommandQueueTaskTest, StopWakesEverySenderWaitingOnAQueuedCommand) {
    constexpr int kSenders = 8;
    typename TestFixture::Task task(&this->controller, "test-queue", 1);
    ASSERT_EQ(task.run(), 0);
    // The command ahead of theirs ends the loop, so that none of theirs runs.
    this->occupy(task, [&] { task.stop(); });
    // All eight commands must be queued before the release. A later sender would find the queue
    // closed, and the exception from sendCommand would escape its thread and end the process.
    std::latch sent(kSenders);
    std::vector<std::string> outcomes(kSenders);
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&, s] {
            CExtAsyncResult<int64_t> result(new int64_t(0), &this->controller);
            const std::string name = "cmd-test-queued-" + std::to_string(s);
            // The sender passes a temporary and keeps only the result, so it holds no reference to
            // the command while it waits.
            task.sendCommand(CommandPtr(new ResultCommand(
                result, [](int32_t) { return int64_t{1}; }, name)));
            sent.count_down();
            result.wait();
            try {
                result.throwIfFailed(this->controller.exceptionFacade());
                outcomes[static_cast<size_t>(s)] = "succeeded";
            } catch (qel::CException& e) {
                outcomes[static_cast<size_t>(s)] = e.text();
            }
            // throwIfFailed leaves the failure in the calling thread's facade, so each sender
            // clears its own.
            this->controller.exceptionFacade()->clear();
        });
    sent.wait();
    this->release.signal();
    // The occupying command has called stop on the task thread already; a second call from outside
    // still answers 0.
    EXPECT_EQ(task.stop(), 0);
    for (auto& t : senders)
        t.join();
    // An outcome of "succeeded" would mean that a command ran although the loop had been told to
    // end ahead of it.
    for (int s = 0; s < kSenders; ++s)
        EXPECT_EQ(outcomes[static_cast<size_t>(s)],
                  "Command 'cmd-test-queued-" + std::to_string(s) +
                      "' was dropped without being executed. (Command not executed.)");
    // A stopped task's queue is closed.
    expectFailure<qel::CExQueueFull>(
        [&] { task.sendCommand(CommandPtr(new FunctionCommand({}, {}, "cmd-test-late"))); },
        "Failed to send command 'cmd-test-late' to task 'test-queue'.", "Command queue overflow.");
}

TYPED_TEST(CCommandQueueTaskTest, CommandThatThrowsIsReportedCompletedAndTheNextOneRuns) {
    typename TestFixture::Task task(&this->controller, "test-queue", 1);
    ASSERT_EQ(task.run(), 0);
    enum Kind { Framework, Standard, Other };
    std::atomic<int> completed{0};
    // kind is captured by value, since the loop variable has moved on by the time the command
    // runs.
    for (Kind kind : {Framework, Standard, Other})
        task.sendCommand(CommandPtr(new FunctionCommand(
            [kind](int32_t) {
                if (kind == Framework)
                    throw qel::test::testFailure("Command failed.");
                if (kind == Standard)
                    throw std::logic_error("command broke");
                // A double has no what(), which leads to the "Unknown exception." reason expected
                // below.
                throw 3.5;
            },
            [&] { ++completed; }, "cmd-test-throws")));
    // Serves as a barrier: it is sent last by the same thread, so once its result is there the
    // three throwing commands have been executed and completed.
    CExtAsyncResult<int64_t> after(new int64_t(0), &this->controller);
    task.sendCommand(CommandPtr(new ResultCommand(after, [](int32_t) { return int64_t{9}; })));
    after.wait();
    after.throwIfFailed(this->controller.exceptionFacade());
    EXPECT_EQ(**after, 9);
    EXPECT_EQ(completed, 3);
    ASSERT_TRUE(this->controller.log.waitFor(3));
    const auto entries = this->controller.log.entries();
    ASSERT_EQ(entries.size(), 3u);
    // A framework exception keeps its own text, method and module. Anything else is wrapped in a
    // message naming the task, with what() as the reason where there is one.
    const struct {
        const char* text;
        const char* method;
        const char* module;
    } expected[] = {
        {"Command failed. (Test reason.)", "test::failure", "ace_ext"},
        {"Unexpected exception in task 'test-queue'. (command broke)",
         "CICommandQueueTaskHandler::execute", "extended"},
        {"Unexpected exception in task 'test-queue'. (Unknown exception.)",
         "CICommandQueueTaskHandler::execute", "extended"},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].text, expected[i].text) << i;
        EXPECT_EQ(entries[i].method, expected[i].method) << i;
        EXPECT_EQ(entries[i].module, expected[i].module) << i;
        EXPECT_EQ(entries[i].level, qel::CException::Error) << i;
        EXPECT_TRUE(entries[i].fromException) << i;
    }
    EXPECT_EQ(task.stop(), 0);
}

TYPED_TEST(CCommandQueueTaskTest, ResultTravelsBackToTheSender) {
    typename TestFixture::Task task(&this->controller, "test-queue", 1);
    ASSERT_EQ(task.run(), 0);
    {
        CExtAsyncResult<int64_t> result(new int64_t(0), &this->controller);
        // Yields 40 + 0 = 40; a different sum would show that the command was given another thread
        // index.
        task.sendCommand(CommandPtr(
            new ResultCommand(result, [](int32_t index) { return int64_t{40} + index; })));
        ASSERT_EQ(result.wait(), 0);
        EXPECT_TRUE(result.succeeded());
        EXPECT_EQ(**result, 40); // the task thread's index is 0
    }
    {
        CExtAsyncResult<int64_t> result(new int64_t(0), &this->controller);
        // The return type is spelled out because a body that only throws would be deduced as void.
        task.sendCommand(CommandPtr(new ResultCommand(
            result, [](int32_t) -> int64_t { throw qel::test::testFailure("Lookup failed."); })));
        // The wait answers 0 for a failed command too. It tells that an answer arrived, while
        // throwIfFailed tells which kind.
        ASSERT_EQ(result.wait(), 0);
        CExceptionFacade* facade = this->controller.exceptionFacade();
        const auto e =
            expectFailure([&] { result.throwIfFailed(facade); }, "Lookup failed.", "Test reason.");
        EXPECT_EQ(e.method(), "test::failure");
        ASSERT_EQ(facade->count(), 1u); // the sender's own facade holds the failure
        EXPECT_EQ(facade->outer().message().text(), "Lookup failed.");
        facade->clear();
    }
    EXPECT_EQ(task.stop(), 0);
    // The sender's failure never went to the logger: it is the sender's to report.
    EXPECT_TRUE(this->controller.log.entries().empty());
}

TYPED_TEST(CCommandQueueTaskTest, SlowIntervalTimerNeitherStarvesCommandsNorBlocksStop) {
    // Each firing takes three intervals; a loop that only fires the timer reaches its cap
    // before anything else runs.
    qel::test::SlowTimer timer(std::chrono::milliseconds(3), 200);
    typename TestFixture::Task task(&this->controller, "test-queue", 1);
    task.setStopRounds(1, ACE_Time_Value(5, 0)); // a stuck loop makes stop log and return
    ASSERT_EQ(task.run(), 0);
    // First firing at once, then an interval of 1000 microseconds. A firing lasts 3 ms, so the
    // next one is overdue whenever a firing ends.
    ASSERT_NE(task.reactor()->schedule_timer(&timer, nullptr, ACE_Time_Value::zero,
                                             ACE_Time_Value(0, 1000)),
              -1);
    // Two firings prove that the timer is in its overdue state before the first command is sent.
    ASSERT_TRUE(timer.waitFor(2));
    constexpr int kCommands = 5;
    std::vector<int> firedWhenRun; // written on the task thread only
    std::latch ran(kCommands);
    for (int i = 0; i < kCommands; ++i)
        task.sendCommand(CommandPtr(new FunctionCommand(
            [&](int32_t) { firedWhenRun.push_back(timer.fired()); }, [&] { ran.count_down(); })));
    ran.wait();
    ASSERT_EQ(firedWhenRun.size(), size_t{kCommands});
    // Each entry is the firing count at the moment a command ran. A value of 200 would mean the
    // timer had been served to its cap first.
    for (int fired : firedWhenRun)
        EXPECT_LT(fired, timer.cap());
    EXPECT_EQ(task.stop(), 0);
    // No thread is left after stop, so the loop really ended instead of being given up on.
    EXPECT_EQ(task.thr_count(), 0u);
    EXPECT_LT(timer.fired(), timer.cap()); // stopped while the timer still ran
    EXPECT_TRUE(this->controller.log.entries().empty());
}

TYPED_TEST(CCommandQueueTaskTest, CommandDroppedAtStopThatItsSenderHoldsFailsWithTheDrop) {
    typename TestFixture::Task task(&this->controller, "test-queue", 1);
    ASSERT_EQ(task.run(), 0);
    this->occupy(task, [&] { task.stop(); }); // the loop ends before the held command runs
    CExtAsyncResult<int64_t> result(new int64_t(0), &this->controller);
    // The test keeps this reference, so dropping the queued one does not destroy the command. The
    // waiter must be answered by the drop itself, not by the command's destruction.
    CommandPtr held(
        new ResultCommand(result, [](int32_t) { return int64_t{1}; }, "cmd-test-held"));
    task.sendCommand(held);
    // The waiter works on its own copy, which shares the outcome with result. It may start waiting
    // before or after the drop.
    auto waiter = std::async(std::launch::async, [copy = result]() mutable {
        copy.wait();
        try {
            // Without a facade the failure is still thrown; there is just no place to record it.
            copy.throwIfFailed(nullptr);
        } catch (qel::CException& e) {
            return e.text();
        }
        return std::string("succeeded");
    });
    this->release.signal();
    EXPECT_EQ(task.stop(), 0);
    EXPECT_EQ(waiter.get(),
              "Command 'cmd-test-held' was dropped without being executed. (Command not executed.)");
    // The queue has let go of its reference, which leaves only the one held here.
    EXPECT_TRUE(held.unique());
}

TYPED_TEST(CCommandQueueTaskTest, TaskThreadIsRegisteredUnderTheTaskNameWhileItRuns) {
    typename TestFixture::Task task(&this->controller, "test-queue", 1);
    ASSERT_EQ(task.run(), 0);
    std::atomic<uint32_t> thread{0};
    std::string registered;
    int index = -1;
    std::latch done(1);
    // The plain variables are written before count_down and read after done.wait(), which orders
    // the accesses between the two threads.
    task.sendCommand(CommandPtr(new FunctionCommand([&](int32_t threadIndex) {
        thread = qel::platform::currentThreadNumber();
        registered = this->controller.taskRegistry()->taskName(thread);
        index = threadIndex;
        EXPECT_EQ(task.threadIndex(), threadIndex);
        done.count_down();
    })));
    done.wait();
    EXPECT_EQ(registered, "test-queue");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(task.name(), "test-queue");
    EXPECT_EQ(task.masterController(), &this->controller);
    EXPECT_EQ(task.stop(), 0);
    // The number is looked up again after the thread ended. An unknown number gives this fixed
    // text, not an error.
    EXPECT_EQ(this->controller.taskRegistry()->taskName(thread), "unregistered-task");
}

TYPED_TEST(CCommandQueueTaskTest, SendBeforeRunAndSecondRunAreRefused) {
    typename TestFixture::Task task(&this->controller, "test-queue", 1);
    EXPECT_EQ(task.pendingCommands(), 0u);
    // Before run the refusal has the same exception type as a full queue; only the reason tells
    // them apart.
    expectFailure<qel::CExQueueFull>(
        [&] { task.sendCommand(CommandPtr(new FunctionCommand({}, {}, "cmd-test-early"))); },
        "Failed to send command 'cmd-test-early' to task 'test-queue'.", "Task is not running.");
    ASSERT_EQ(task.run(), 0);
    expectFailure([&] { task.run(); }, "Failed to start task.", "Task is already running.");
    // The queue the first run opened still serves.
    std::latch ran(1);
    task.sendCommand(CommandPtr(new FunctionCommand([&](int32_t) { ran.count_down(); })));
    ran.wait();
    EXPECT_EQ(task.stop(), 0);
}

TYPED_TEST(CCommandQueueTaskTest, TaskWithoutAControllerRunsCommandsAndSurvivesFailures) {
    typename TestFixture::Task task(nullptr, "test-queue", 1);
    ASSERT_EQ(task.run(), 0);
    // With no controller there is no logger to report to, yet the exception must not end the task
    // thread.
    task.sendCommand(CommandPtr(
        new FunctionCommand([](int32_t) { throw std::runtime_error("nobody listens"); })));
    std::latch ran(1);
    // Runs only if the loop survived the exception before it.
    task.sendCommand(CommandPtr(new FunctionCommand([&](int32_t) { ran.count_down(); })));
    ran.wait();
    EXPECT_EQ(task.stop(), 0);
}

} // namespace
