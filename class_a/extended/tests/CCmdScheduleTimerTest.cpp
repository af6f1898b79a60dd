// class_a/extended/tests/CCmdScheduleTimerTest.cpp
#include "class_a/extended/CCmdScheduleTimer.h"

#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/tests/TestController.h"
#include "class_a/standard/CGeneralPtr.h"

#include <ace/Event_Handler.h>
#include <ace/Reactor.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>

using qel::CCmdScheduleTimer;
using qel::CException;

namespace {

/// Records its timeouts.
class TimeoutHandler : public ACE_Event_Handler {
public:
    int handle_timeout(const ACE_Time_Value&, const void* arg) override {
        ++fired;
        lastArgument = arg;
        return 0;
    }
    int fired = 0;
    const void* lastArgument = nullptr;
};

/// Answers schedule_timer itself with a fixed id and the errno it is given.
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

class CCmdScheduleTimerTest : public ::testing::Test {
protected:
    CCmdScheduleTimer::Result makeResult() {
        return CCmdScheduleTimer::Result(new int32_t(-99), &controller);
    }

    qel::test::TestController controller;
    TimeoutHandler handler;
    int argument = 0;
};

TEST_F(CCmdScheduleTimerTest, SchedulesAOneShotTimerAndReturnsItsId) {
    ScriptedReactor reactor(7, 0);
    CCmdScheduleTimer::Result result = makeResult();
    CCmdScheduleTimer command("cmd-sync-writer-dispatch-timer", 3, 250000, &argument, &reactor,
                              &handler, result);
    command.execute(0);
    command.complete();
    ASSERT_EQ(result.wait(), 0);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(**result, 7);
    EXPECT_EQ(reactor.calls, 1);
    EXPECT_EQ(reactor.seenHandler, &handler);
    EXPECT_EQ(reactor.seenArgument, &argument);
    EXPECT_EQ(reactor.seenDelay, ACE_Time_Value(3, 250000));
    EXPECT_EQ(reactor.seenInterval, ACE_Time_Value::zero);
}

TEST_F(CCmdScheduleTimerTest, DelayGivenAsOneValue) {
    ScriptedReactor reactor(0, 0);
    CCmdScheduleTimer::Result result = makeResult();
    CCmdScheduleTimer command("cmd-x-timer", ACE_Time_Value(2, 500), nullptr, &reactor, &handler,
                              result);
    command.execute(0);
    EXPECT_EQ(reactor.seenDelay, ACE_Time_Value(2, 500));
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(**result, 0); // 0 is a valid id
}

TEST_F(CCmdScheduleTimerTest, RefusedTimerFailsTheResultOnly) {
    ScriptedReactor reactor(-1, EINVAL);
    CCmdScheduleTimer::Result result = makeResult();
    CCmdScheduleTimer command("cmd-x-timer", 1, 0, nullptr, &reactor, &handler, result);
    command.execute(0);
    command.complete();
    ASSERT_EQ(result.wait(), 0);
    EXPECT_FALSE(result.succeeded());
    ASSERT_EQ(result.exceptions().size(), 1u);
    CException& e = *result.exceptions().front().get();
    EXPECT_EQ(e.message().text(), "Failed to schedule a timer command.");
    EXPECT_EQ(e.errorCode(), EINVAL);
    EXPECT_EQ(e.method(), "CCmdScheduleTimer::execute");
    EXPECT_EQ(e.module(), "extended");
    EXPECT_EQ(e.severity(), CException::Error);
    // Nothing stays on the executing thread and nothing was logged there.
    EXPECT_EQ(controller.exceptionFacade()->count(), 0u);
    EXPECT_TRUE(controller.recorder.entries.empty());

    CExceptionFacade sender(&controller);
    try {
        result.throwIfFailed(&sender);
        ADD_FAILURE() << "no exception";
    } catch (CException& thrown) {
        EXPECT_EQ(thrown.message().text(), "Failed to schedule a timer command.");
    }
    EXPECT_EQ(sender.count(), 1u);
}

TEST_F(CCmdScheduleTimerTest, TimerFiresOnTheReactorWithItsArgument) {
    ACE_Reactor reactor(new qel::CSTReactor, true);
    CCmdScheduleTimer::Result result = makeResult();
    CCmdScheduleTimer command("cmd-x-timer", 0, 1000, &argument, &reactor, &handler, result);
    command.execute(0);
    command.complete();
    ASSERT_TRUE(result.succeeded());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (handler.fired == 0 && std::chrono::steady_clock::now() < deadline) {
        ACE_Time_Value tenth(0, 100000);
        reactor.handle_events(&tenth);
    }
    EXPECT_EQ(handler.fired, 1);
    EXPECT_EQ(handler.lastArgument, &argument);
    // One shot: the id is no longer scheduled.
    EXPECT_EQ(reactor.cancel_timer(**result), 0);
}

TEST_F(CCmdScheduleTimerTest, DroppedCommandWakesTheSenderWithAFailure) {
    ScriptedReactor reactor(1, 0);
    CCmdScheduleTimer::Result result = makeResult();
    {
        auto command = std::make_unique<CCmdScheduleTimer>("cmd-x-timer", 1, 0, nullptr, &reactor,
                                                           &handler, result);
        EXPECT_TRUE(command->isImmediate());
        EXPECT_EQ(command->name(), "cmd-x-timer");
        EXPECT_EQ(command->description(), "");
    }
    ASSERT_EQ(result.wait(), 0);
    EXPECT_FALSE(result.succeeded());
    ASSERT_EQ(result.exceptions().size(), 1u);
    EXPECT_EQ(result.exceptions().front().get()->message().text(),
              "Command 'cmd-x-timer' was dropped without being executed.");
    EXPECT_EQ(reactor.calls, 0);
}

} // namespace
