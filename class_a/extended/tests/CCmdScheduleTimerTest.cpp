// class_a/extended/tests/CCmdScheduleTimerTest.cpp
#include "class_a/extended/CCmdScheduleTimer.h"
#include "class_a/ace_ext/CCommandQueueTask.h"
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/standard/CMREvent.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/ThreadNumber.h"

#include <ace/Event_Handler.h>
#include <ace/Reactor.h>
#include <ace/Select_Reactor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

using namespace qel;

namespace {

using namespace qel::test;
using CommandPtr = qel::CICommandQueueTask::CommandPtr;

class Timeouts : public ACE_Event_Handler {
public:
    int handle_timeout(const ACE_Time_Value&, const void* arg) override {
        argument = arg;
        thread = qel::platform::currentThreadNumber();
        ++count;
        fired.signal();
        return 0;
    }
    std::atomic<const void*> argument{nullptr};
    std::atomic<uint32_t> thread{0};
    std::atomic<int> count{0};
    qel::CMREvent fired;
};

template <class R>
class CCmdScheduleTimerTest : public ::testing::Test {
protected:
    TaskController controller;
};
TYPED_TEST_SUITE(CCmdScheduleTimerTest, qel::test::TaskReactors);

TYPED_TEST(CCmdScheduleTimerTest, TimerSentFromAnotherThreadFiresOnTheTaskThread) {
    qel::CCommandQueueTask<TypeParam> task(&this->controller, "test-timers", 1);
    ASSERT_EQ(task.run(), 0);
    const struct { bool pair; } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        Timeouts handler;
        int tag = 0;
        CExtAsyncResult<int32_t> result(new int32_t(-1), &this->controller);
        std::thread sender([&] {
            const std::string name = "cmd-test-timers-dispatch-timer";
            if (c.pair)
                task.sendCommand(CommandPtr(new qel::CCmdScheduleTimer(
                    name, ACE_Time_Value(0, 2000), &tag, task.reactor(), &handler, result)));
            else
                task.sendCommand(CommandPtr(new qel::CCmdScheduleTimer(
                    name, 0, 1000, &tag, task.reactor(), &handler, result)));
            result.wait();
            result.throwIfFailed(this->controller.exceptionFacade());
        });
        sender.join();
        EXPECT_TRUE(result.succeeded()) << c.pair;
        EXPECT_GE(**result, 0) << c.pair;
        ASSERT_EQ(handler.fired.wait(static_cast<int32_t>(kHangGuard.count()), 0), 0);
        EXPECT_EQ(handler.argument.load(), &tag);
        EXPECT_EQ(task.threadIndex(handler.thread), 0);
        EXPECT_EQ(handler.count, 1); // one-shot
    }
    EXPECT_EQ(task.stop(), 0);
    EXPECT_TRUE(this->controller.log.entries().empty());
}

TEST(CCmdScheduleTimer, RefusedTimerFailsTheResult) {
    TaskController controller;
    ACE_Select_Reactor closed;
    closed.close(); // no timer queue any more: scheduling fails with ESHUTDOWN
    ACE_Reactor reactor(&closed, false);
    Timeouts handler;
    const struct {
        ACE_Event_Handler* handler;
        int code;
        const char* reason; // glibc's texts
    } cases[] = {
        {&handler, ESHUTDOWN, "Cannot send after transport endpoint shutdown"},
        {nullptr, EINVAL, "Invalid argument"},
    };
    for (const auto& c : cases) {
        CExtAsyncResult<int32_t> result(new int32_t(-1), &controller);
        qel::CCmdScheduleTimer command("cmd-test-refused", 0, 0, nullptr, &reactor, c.handler,
                                       result);
        EXPECT_TRUE(command.isImmediate());
        EXPECT_EQ(command.description(), "");
        command.execute(0);
        command.complete();
        ASSERT_EQ(result.wait(), 0);
        EXPECT_FALSE(result.succeeded()) << c.code;
        const auto e = expectFailure([&] { result.throwIfFailed(nullptr); },
                                     "Failed to schedule a timer command.", c.reason);
        EXPECT_EQ(e.errorCode(), c.code);
        EXPECT_EQ(e.method(), "CCmdScheduleTimer::execute");
        EXPECT_EQ(e.module(), "extended");
        EXPECT_EQ(e.severity(), qel::CException::Error);
        EXPECT_EQ(e.file(), "class_a/extended/CCmdScheduleTimer.cpp");
    }
    EXPECT_EQ(handler.count, 0);
}

// Answers schedule_timer itself with a fixed id and errno, and keeps what it was asked.
class ScriptedReactor : public ACE_Reactor {
public:
    ScriptedReactor(long id, int error)
        : ACE_Reactor(new qel::CSTReactor, true), _id(id), _error(error) {}
    long schedule_timer(ACE_Event_Handler* handler, const void* arg, const ACE_Time_Value& delay,
                        const ACE_Time_Value& interval) override {
        ++calls;
        seenHandler = handler;
        seenArgument = arg;
        seenDelay = delay;
        seenInterval = interval;
        errno = _error;
        return _id;
    }
    int calls = 0;
    ACE_Event_Handler* seenHandler = nullptr;
    const void* seenArgument = nullptr;
    ACE_Time_Value seenDelay;
    ACE_Time_Value seenInterval{99};

private:
    long _id;
    int _error;
};

TEST(CCmdScheduleTimerScripted, SchedulesAOneShotTimerWithTheGivenDelayAndArgument) {
    TaskController controller;
    Timeouts handler;
    int argument = 0;
    const struct {
        bool pair;
        long id;
        ACE_Time_Value delay;
    } cases[] = {
        {false, 7, ACE_Time_Value(3, 250000)}, {true, 0, ACE_Time_Value(2, 500)}, // 0 is a valid id
    };
    for (const auto& c : cases) {
        ScriptedReactor reactor(c.id, 0);
        CExtAsyncResult<int32_t> result(new int32_t(-99), &controller);
        std::unique_ptr<qel::CCmdScheduleTimer> command;
        if (c.pair)
            command = std::make_unique<qel::CCmdScheduleTimer>(
                "cmd-sync-writer-dispatch-timer", c.delay, &argument, &reactor, &handler, result);
        else
            command = std::make_unique<qel::CCmdScheduleTimer>(
                "cmd-sync-writer-dispatch-timer", static_cast<int32_t>(c.delay.sec()),
                static_cast<int32_t>(c.delay.usec()), &argument, &reactor, &handler, result);
        command->execute(0);
        command->complete();
        ASSERT_EQ(result.wait(), 0);
        EXPECT_TRUE(result.succeeded()) << c.id;
        EXPECT_EQ(**result, c.id);
        EXPECT_EQ(reactor.calls, 1);
        EXPECT_EQ(reactor.seenHandler, &handler);
        EXPECT_EQ(reactor.seenArgument, &argument);
        EXPECT_EQ(reactor.seenDelay, c.delay);
        EXPECT_EQ(reactor.seenInterval, ACE_Time_Value::zero);
    }
}

TEST(CCmdScheduleTimerScripted, RefusedTimerFailsTheResultOnlyAndTheSenderThrowsIt) {
    TaskController controller;
    Timeouts handler;
    ScriptedReactor reactor(-1, EINVAL);
    CExtAsyncResult<int32_t> result(new int32_t(-99), &controller);
    qel::CCmdScheduleTimer command("cmd-x-timer", 1, 0, nullptr, &reactor, &handler, result);
    command.execute(0);
    command.complete();
    ASSERT_EQ(result.wait(), 0);
    EXPECT_FALSE(result.succeeded());
    ASSERT_EQ(result.exceptions().size(), 1u);
    EXPECT_EQ(result.exceptions().front()->errorCode(), EINVAL);
    // Nothing stays on the executing thread and nothing was logged there.
    EXPECT_EQ(controller.exceptionFacade()->count(), 0u);
    EXPECT_TRUE(controller.log.entries().empty());
    CExceptionFacade sender(&controller);
    expectFailure([&] { result.throwIfFailed(&sender); }, "Failed to schedule a timer command.",
                  "Invalid argument");
    EXPECT_EQ(sender.count(), 1u);
}

TEST(CCmdScheduleTimerScripted, DroppedCommandWakesTheSenderWithAFailure) {
    TaskController controller;
    Timeouts handler;
    ScriptedReactor reactor(1, 0);
    CExtAsyncResult<int32_t> result(new int32_t(-99), &controller);
    {
        auto command = std::make_unique<qel::CCmdScheduleTimer>("cmd-x-timer", 1, 0, nullptr,
                                                                &reactor, &handler, result);
        EXPECT_EQ(command->name(), "cmd-x-timer");
    }
    ASSERT_EQ(result.wait(), 0);
    expectFailure([&] { result.throwIfFailed(nullptr); },
                  "Command 'cmd-x-timer' was dropped without being executed.",
                  "Command not executed.");
    EXPECT_EQ(reactor.calls, 0);
}

TEST(CCmdScheduleTimerScripted, CommandDroppedWhileStillHeldWakesTheSenderWithTheDrop) {
    TaskController controller;
    Timeouts handler;
    ScriptedReactor reactor(1, 0);
    CExtAsyncResult<int32_t> result(new int32_t(-99), &controller);
    qel::CCmdScheduleTimer command("cmd-x-timer", 1, 0, nullptr, &reactor, &handler, result);
    command.completeDropped(); // what a queue does with a command someone else still holds
    ASSERT_EQ(result.wait(), 0);
    expectFailure([&] { result.throwIfFailed(nullptr); },
                  "Command 'cmd-x-timer' was dropped without being executed.",
                  "Command not executed.");
    EXPECT_EQ(reactor.calls, 0);
}

} // namespace
