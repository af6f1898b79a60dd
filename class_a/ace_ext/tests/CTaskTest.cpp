// class_a/ace_ext/tests/CTaskTest.cpp
#include "class_a/ace_ext/CTask.h"
#include "class_a/standard/CMREvent.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

using qel::test::expectFailure;

namespace {

// A task whose body waits until stop; its start-up result and failures are chosen per test.
class TestTask : public qel::CTask<ACE_NULL_SYNCH> {
public:
    enum Failure { None, InitThrowsCException, InitThrowsStd, BodyThrows };

    explicit TestTask(int initResult = 0, Failure failure = None)
        : qel::CTask<ACE_NULL_SYNCH>("test-task", 1), _initResult(initResult), _failure(failure) {}
    ~TestTask() override { stop(); }

    int stop() override {
        _release.signal();
        wait();
        return status();
    }

    std::atomic<int> inits{0};
    std::atomic<int> bodies{0};
    std::atomic<int> ends{0};
    std::atomic<uint32_t> bodyThread{0};
    std::atomic<int> bodyIndex{-1};
    std::atomic<bool> bodyWasFirst{false};
    std::string caughtIn;

protected:
    int _init() override {
        ++inits;
        if (_failure == InitThrowsCException)
            QEL_THROW(qel::CException, "TestTask::_init", qel::CMessage("Init failed."),
                      qel::CMessage("Test reason."));
        if (_failure == InitThrowsStd)
            throw std::runtime_error("init failed");
        return _initResult;
    }
    int _body() override {
        ++bodies;
        bodyThread = qel::platform::currentThreadNumber();
        bodyIndex = threadIndex(bodyThread);
        bodyWasFirst = isFirstThread();
        if (_failure == BodyThrows)
            throw std::runtime_error("body failed");
        _release.wait();
        return 7;
    }
    void _onThreadEnd() override { ++ends; }
    void _reportCaught(const char* method) override { caughtIn = method; }

private:
    int _initResult;
    Failure _failure;
    qel::CMREvent _release;
};

TEST(CTaskRun, StartsTheBodyOnAThreadOfItsOwnWithIndexZero) {
    TestTask task;
    EXPECT_FALSE(task.isRunning());
    ASSERT_EQ(task.run(), 0);
    EXPECT_TRUE(task.isRunning());
    EXPECT_EQ(task.inits, 1);
    // The body may not have begun yet; stop lets it finish.
    EXPECT_EQ(task.stop(), 0);
    EXPECT_EQ(task.bodies, 1);
    EXPECT_NE(task.bodyThread, qel::platform::currentThreadNumber());
    EXPECT_EQ(task.bodyIndex, 0);
    EXPECT_TRUE(task.bodyWasFirst);
    EXPECT_EQ(task.threadIndex(task.bodyThread), 0);
    EXPECT_EQ(task.ends, 1);
    EXPECT_TRUE(task.isRunning()); // never cleared
}

TEST(CTaskRun, SecondRunFailsWhileRunningAndAfterStop) {
    TestTask task;
    ASSERT_EQ(task.run(), 0);
    const auto e =
        expectFailure([&] { task.run(); }, "Failed to start task.", "Task is already running.");
    EXPECT_EQ(e.method(), "CTask::run");
    EXPECT_EQ(e.module(), "ace_ext");
    EXPECT_EQ(e.severity(), qel::CException::Error);
    EXPECT_EQ(e.object(), static_cast<const void*>(&task));
    task.stop();
    expectFailure([&] { task.run(); }, "Failed to start task.", "Task is already running.");
    EXPECT_EQ(task.inits, 1);
}

TEST(CTaskRun, NonZeroInitResultFailsTheStartAfterTheThreadEnded) {
    for (int result : {1, -1, 42}) {
        TestTask task(result);
        EXPECT_EQ(task.run(), result) << result;
        EXPECT_EQ(task.thr_count(), 0u) << result; // joined before run returned
        EXPECT_EQ(task.status(), result) << result;
        EXPECT_FALSE(task.isRunning()) << result;
        EXPECT_EQ(task.bodies, 0) << result;
        EXPECT_EQ(task.ends, 1) << result;
        // Another run starts nothing new: the status stays.
        EXPECT_EQ(task.run(), result) << result;
        EXPECT_EQ(task.inits, 1) << result;
        EXPECT_EQ(task.bodies, 0) << result;
    }
}

TEST(CTaskRun, FailureThrownAtStartUpReachesTheCallerOfRun) {
    {
        TestTask task(0, TestTask::InitThrowsCException);
        const auto e = expectFailure([&] { task.run(); }, "Init failed.", "Test reason.");
        EXPECT_EQ(e.method(), "TestTask::_init");
        EXPECT_EQ(task.thr_count(), 0u);
        EXPECT_NE(task.status(), 0);
        EXPECT_FALSE(task.isRunning());
        EXPECT_EQ(task.ends, 1); // the start hook had run, so the end hook does too
    }
    {
        TestTask task(0, TestTask::InitThrowsStd);
        EXPECT_THROW(task.run(), std::runtime_error);
        EXPECT_EQ(task.thr_count(), 0u);
        EXPECT_EQ(task.bodies, 0);
    }
}

TEST(CTaskRun, BodyThatThrowsEndsItsThreadThroughTheEndHook) {
    TestTask task(0, TestTask::BodyThrows);
    ASSERT_EQ(task.run(), 0);
    task.stop();
    EXPECT_EQ(task.bodies, 1);
    EXPECT_EQ(task.ends, 1);
    EXPECT_EQ(task.caughtIn, "CTask::svc");
}

TEST(CTaskThreadIndex, ThreadOutsideTheTaskHasNoIndex) {
    TestTask task;
    ASSERT_EQ(task.run(), 0);
    const uint32_t self = qel::platform::currentThreadNumber();
    const struct {
        uint32_t thread;
        std::string message;
    } cases[] = {
        {self, "Failed to find index for thread " + std::to_string(self) + " in task 'test-task'."},
        {0, "Failed to find index for thread 0 in task 'test-task'."},
    };
    for (const auto& c : cases) {
        const auto e =
            expectFailure([&] { task.threadIndex(c.thread); }, c.message, "No such index.");
        EXPECT_EQ(e.method(), "CTask::threadIndex") << c.thread;
    }
    EXPECT_FALSE(task.isTaskThread());
    EXPECT_FALSE(task.isFirstThread());
}

TEST(CTaskStop, TaskNeverRunHasNoThreads) {
    TestTask task;
    EXPECT_EQ(task.stop(), 0);
    EXPECT_EQ(task.thr_count(), 0u);
    EXPECT_EQ(task.inits, 0);
}

} // namespace
