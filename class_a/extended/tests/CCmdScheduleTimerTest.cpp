// class_a/extended/tests/CCmdScheduleTimerTest.cpp
#include "class_a/extended/CCmdScheduleTimer.h"
#include "class_a/ace_ext/CCommandQueueTask.h"
#include "class_a/ace_ext/tests/TaskTestSupport.h"
#include "class_a/standard/CMREvent.h"
#include "class_a/standard/tests/ExpectFailure.h"
#include "platform/ThreadNumber.h"

#include <ace/Event_Handler.h>
#include <ace/Reactor.h>
#include <ace/Select_Reactor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace {

using qel::test::expectFailure;
using qel::test::kHangGuard;
using qel::test::TaskController;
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

template <class R> class CCmdScheduleTimerTest : public ::testing::Test {
protected:
    TaskController controller;
};
TYPED_TEST_SUITE(CCmdScheduleTimerTest, qel::test::TaskReactors);

TYPED_TEST(CCmdScheduleTimerTest, TimerSentFromAnotherThreadFiresOnTheTaskThread) {
    qel::CCommandQueueTask<TypeParam> task(&this->controller, "test-timers", 1);
    ASSERT_EQ(task.run(), 0);
    const struct {
        bool pair;
    } cases[] = {{false}, {true}};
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

} // namespace
