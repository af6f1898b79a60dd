// class_b/dhcp/leasecast/tests/CLeasecastTaskTest.cpp
// The start and the end that every leasecast task's thread shares.
#include "class_b/dhcp/leasecast/CLeasecastTask.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <ace/Time_Value.h>

#include <mutex>
#include <string>
#include <vector>

using namespace qel;

using leasecast::test::StorageFixture;
using qel::CException;
using qel::CMessage;

namespace {

/// Records the steps it is asked for; its open sets a timer, or fails when told so.
class ProbeTask : public CLeasecastTask {
public:
    ProbeTask(CMasterController* controller, bool failOpen)
        : CLeasecastTask(controller, "probe-task", "The probe is running.",
                         "The probe has exited."),
          _failOpen(failOpen) {}
    // The thread is stopped here, while this class's own members still exist: it calls _open,
    // _close and _step, which use _lock and _steps. Left to the base destructor, the stop would
    // come after both members were gone.
    ~ProbeTask() override { this->_stopThreads(false); }

    int handle_timeout(const ACE_Time_Value&, const void*) override {
        _step("tick");
        return 0;
    }
    std::vector<std::string> steps() const {
        // The task's thread adds steps while the test's thread reads them. The caller gets a copy,
        // so it can compare it without holding the lock.
        std::lock_guard<std::mutex> guard(_lock);
        return _steps;
    }

private:
    void _open() override {
        _step("open");
        // The step is recorded before the throw, so a failed open still shows up as "open" in
        // steps().
        if (_failOpen)
            QEL_THROW(CException, "ProbeTask::_open", CMessage("Cannot open the probe."),
                      CMessage("The probe refuses."));
        // Far off: only the end of the loop takes it away.
        reactor()->schedule_timer(this, nullptr, ACE_Time_Value(3600));
    }
    void _close() override { _step("close"); }
    void _step(const std::string& step) {
        std::lock_guard<std::mutex> guard(_lock);
        _steps.push_back(step);
    }

    bool _failOpen;
    mutable std::mutex _lock;
    std::vector<std::string> _steps;
};

TEST(LeasecastTask, RunsBetweenItsOpenAndItsCloseAndLogsBothEnds) {
    StorageFixture f;
    ProbeTask task(&f.controller, false);
    ASSERT_EQ(task.run(), 0);
    // The message follows a successful _open, so once it is seen, "open" is already in the steps
    // read next.
    ASSERT_TRUE(StorageFixture::eventually([&] { return f.logged("The probe is running.") == 1; }));
    EXPECT_EQ(task.steps(), (std::vector<std::string>{"open"}));
    task.stop();
    EXPECT_EQ(task.steps(), (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(f.logged("The probe has exited."), 1u);
    // cancel_timer returns how many timers it cancelled for the handler. The one set in _open lies
    // 3600 seconds ahead and cannot have fired, so 0 means that it was already removed.
    EXPECT_EQ(task.reactor()->cancel_timer(&task, 1), 0) << "the timer went with the loop";
    std::vector<std::string> ours;
    for (const auto& e : f.controller.log.entries())
        if (e.text.rfind("The probe", 0) == 0) {
            EXPECT_EQ(e.level, CException::Debug) << e.text;
            ours.push_back(e.text);
        }
    EXPECT_EQ(ours, (std::vector<std::string>{"The probe is running.", "The probe has exited."}));
}

TEST(LeasecastTask, AStateThatFailsToOpenIsReportedClosedAndFailsTheStart) {
    StorageFixture f;
    ProbeTask task(&f.controller, true);
    EXPECT_NE(task.run(), 0);
    task.stop();
    // _close runs even though _open threw, so a task's _close must cope with a state that was
    // opened only in part or not at all.
    EXPECT_EQ(task.steps(), (std::vector<std::string>{"open", "close"}));
    size_t reported = 0;
    for (const auto& e : f.controller.log.entries())
        if (e.fromException && e.method == "ProbeTask::_open")
            ++reported;
    // Counted by the method name the exception carries: the failure is logged once, not again by
    // stop().
    EXPECT_EQ(reported, 1u);
    EXPECT_EQ(f.logged("The probe is running."), 0u);
    EXPECT_EQ(f.logged("The probe has exited."), 0u);
}

} // namespace
