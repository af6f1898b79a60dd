// class_a/oodb/tests/CDBTimeOutMgrTest.cpp
#include "class_a/oodb/CDBTimeOutMgr.h"
#include "class_a/oodb/CDBAccessorTimeOutACT.h"
#include "class_a/oodb/CDBAccessorTimeOutHndl.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/tests/MemoryEngine.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace {

using qel::CDBTimeOutMgr;
using namespace qel::test;

/// A task that never starts.
class DeadTask : public CDBTimeOutMgr::Task {
public:
    DeadTask() : CDBTimeOutMgr::Task(nullptr, CDBTimeOutMgr::taskName(), 1) {}
    // A negative result tells open() that the task did not start, which it reports as "Task failed
    // to run."
    int run() override { return -1; }
};

// Replaces only the step that creates the task. The rest of open() is the real code, so the test
// reaches its failure path without needing the system to run out of threads.
class FailingManager : public CDBTimeOutMgr {
protected:
    std::unique_ptr<Task> _makeTask() override { return std::make_unique<DeadTask>(); }
};

TEST(CDBTimeOutMgr, TheFirstAccessorStartsTheTaskAndTheLastStopsIt) {
    // The count is static and shared by all managers in the process, so the test holds only if
    // nothing is open at its start.
    ASSERT_EQ(CDBTimeOutMgr::openCount(), 0);
    EXPECT_EQ(CDBTimeOutMgr::taskName(), "db-timeout-manager");
    MemoryEngine engine;
    // The accessor opens the manager in its constructor and closes it in its destructor, so the
    // test never calls open() or close() itself.
    auto first = std::make_unique<MemoryAccessor>(&engine, "A");
    EXPECT_EQ(CDBTimeOutMgr::openCount(), 1);
    EXPECT_EQ(CDBTimeOutMgr::threadCount(), 1u);
    auto second = std::make_unique<MemoryAccessor>(&engine, "B");
    EXPECT_EQ(CDBTimeOutMgr::openCount(), 2);
    EXPECT_EQ(CDBTimeOutMgr::threadCount(), 1u); // no second thread
    first.reset();
    EXPECT_EQ(CDBTimeOutMgr::openCount(), 1);
    EXPECT_EQ(CDBTimeOutMgr::threadCount(), 1u);
    // This manager is never opened, yet it sees the reactor while an accessor is alive and null
    // after the last one goes. The reactor therefore belongs to the shared state, not to the
    // object.
    CDBTimeOutMgr probe;
    EXPECT_NE(probe.reactor(), nullptr);
    second.reset();
    EXPECT_EQ(CDBTimeOutMgr::openCount(), 0);
    EXPECT_EQ(CDBTimeOutMgr::threadCount(), 0u);
    EXPECT_EQ(probe.reactor(), nullptr);
    // A later accessor starts a new task; a copy counts as one more open.
    auto third = std::make_unique<MemoryAccessor>(&engine, "C");
    auto copy = std::make_unique<MemoryAccessor>(*third);
    EXPECT_EQ(CDBTimeOutMgr::openCount(), 2);
    EXPECT_EQ(CDBTimeOutMgr::threadCount(), 1u);
    copy.reset();
    third.reset();
    EXPECT_EQ(CDBTimeOutMgr::openCount(), 0);
}

TEST(CDBTimeOutMgr, ATaskThatFailsToRunIsRetriedByTheNextOpen) {
    FailingManager failing;
    auto e = expectFailure([&] { failing.open(); }, "Failed to initialize timeout manager.",
                           "Task failed to run.");
    EXPECT_EQ(e.method(), "CDBTimeoutMgr::open");
    EXPECT_EQ(e.module(), "oodb");
    // A failed open must not be counted. Only the step from 0 to 1 starts a task, so a leftover
    // count would keep the next manager from starting one.
    EXPECT_EQ(CDBTimeOutMgr::openCount(), 0);
    EXPECT_EQ(CDBTimeOutMgr::threadCount(), 0u);
    CDBTimeOutMgr working;
    working.open();
    EXPECT_EQ(CDBTimeOutMgr::openCount(), 1);
    EXPECT_EQ(CDBTimeOutMgr::threadCount(), 1u);
    working.close();
    EXPECT_EQ(CDBTimeOutMgr::openCount(), 0);
}

TEST(CDBTimeOutMgr, AFiredTimerMarksExactlyTheThreadOfItsToken) {
    MemoryEngine engine;
    MemoryAccessor accessor(&engine, "A");
    qel::CDBAccessorTimeOutHndl handler;
    const uint32_t self = qel::platform::currentThreadNumber();
    // Any number other than that of this thread will do. The handler is called directly, so the
    // mark is set on the calling thread without waiting for a timer.
    qel::CDBAccessorTimeOutACT token(&accessor, self + 7);
    EXPECT_EQ(handler.handle_timeout(ACE_Time_Value::zero, &token), 0);
    accessor._checkForLockTimeOut(); // this thread is not marked
    token.setThreadId(self);
    handler.handle_timeout(ACE_Time_Value::zero, &token);
    // With the token now naming this thread, the check turns the mark into an exception that
    // carries the accessor's name, 'A'.
    expectFailure<qel::CDBException<7>>([&] { accessor._checkForLockTimeOut(); },
                                        "Failed to acquire a lock on database 'A'.",
                                        "Database failure.");
    accessor._checkForLockTimeOut(); // the mark is consumed once
}

TEST(CDBTimeOutMgr, TimersRunOnTheTaskThread) {
    CDBTimeOutMgr manager;
    manager.open();
    struct Recorder : ACE_Event_Handler {
        int handle_timeout(const ACE_Time_Value&, const void*) override {
            // Stored before the promise is set, so the test thread may read it without a lock once
            // the future is ready.
            thread = qel::platform::currentThreadNumber();
            fired.set_value();
            return 0;
        }
        uint32_t thread = 0;
        std::promise<void> fired;
    } recorder;
    // The second argument of ACE_Time_Value is in microseconds, so the timer fires after one
    // millisecond.
    ASSERT_NE(manager.reactor()->schedule_timer(&recorder, nullptr, ACE_Time_Value(0, 1000)), -1);
    // The limit of 60 seconds turns a timer that never fires into a failure instead of a hang.
    ASSERT_EQ(recorder.fired.get_future().wait_for(std::chrono::seconds(60)),
              std::future_status::ready);
    EXPECT_NE(recorder.thread, qel::platform::currentThreadNumber());
    manager.close();
}

} // namespace
