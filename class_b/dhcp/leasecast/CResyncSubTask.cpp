// class_b/dhcp/leasecast/CResyncSubTask.cpp
#include "class_b/dhcp/leasecast/CResyncSubTask.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CResyncJob.h"
#include "class_b/dhcp/leasecast/CResyncSubTLS.h"

#include <ace/Time_Value.h>

#include <exception>

namespace qel {

namespace {
std::string subTaskName(const CResyncJob& job) {
    CIDHCPContext* context = job.context();
    return (context != nullptr ? context->name() : std::string()) + "-resync-subtask";
}
} // namespace

CResyncSubTask::CResyncSubTask(const CResyncJob& job)
    : CLeasecastTask(job.masterController(), subTaskName(job),
                     "The leasecast resync subtask is running.",
                     "The leasecast resync subtask has exited."),
      _state(std::make_unique<CResyncSubTLS>(job)), _peerId(job.peerId()),
      _resyncFolder(job.resyncFolder()), _peerTarget(job.peer().target()) {}

// Threads are stopped before the state is closed, because their timer callback works on that
// state. When _close has already run, this second close returns at once.
CResyncSubTask::~CResyncSubTask() {
    this->_stopThreads(false);
    // A sub-task that never ran its body still lets its job's context go.
    _state->close();
}

void CResyncSubTask::_open() {
    _state->open();
    _scheduleDispatch();
}

void CResyncSubTask::_close() {
    _state->close();
}

// The timer has no interval, so it fires once. handle_timeout arms the next one only while step
// reports more work, and that ends the chain after the last class.
void CResyncSubTask::_scheduleDispatch() {
    // One batch per tick: the reactor serves a stop request between batches.
    if (reactor()->schedule_timer(this, nullptr, ACE_Time_Value(0, 0)) < 0)
        QEL_THROW(CException, "CResyncSubTask::_scheduleDispatch",
                  CMessage("Failed to schedule a timer command."),
                  CMessage("The sub-task's reactor refused the dispatch timer."));
}

void CResyncSubTask::_fail() {
    _state->abandon();
    CLeasecastLog::log(masterController(), CException::Error,
                       CMessage("The re-sync of replication peer '%1' failed.") << _peerTarget);
    // _finished is set last: the re-sync task polls it and may then read hasFailed and delete the
    // sub-task, so the rollback, file removal and _failed must already be in place.
    _failed = true;
    _finished = true;
}

int CResyncSubTask::stop() {
    if (!isTaskThread()) {
        // The flag goes up before the interrupt, so the exception which the interrupt raises in
        // step already finds it set and is not taken for a failed copy.
        _interrupted = true;
        _state->interrupt();
    }
    return CLeasecastTask::stop();
}

int CResyncSubTask::handle_timeout(const ACE_Time_Value&, const void*) {
    if (_finished.load())
        return 0;
    // A timer refused by _scheduleDispatch is caught here as well and fails the job, which would
    // otherwise have no further tick and never finish.
    try {
        if (_state->step())
            _scheduleDispatch();
        else
            _finished = true;
        return 0;
    } catch (const CException&) {
        // A step the stop interrupted: the loop ends and the state closes.
        if (_interrupted.load())
            return 0;
        CLeasecastLog::reportCaught(masterController());
    } catch (const std::exception& e) {
        CLeasecastLog::log(masterController(), CException::Error,
                           CMessage("The leasecast resync subtask failed: %1") << e.what());
    } catch (...) {
        CLeasecastLog::log(masterController(), CException::Error,
                           CMessage("The leasecast resync subtask failed."));
    }
    // The job ends here either way, so that the re-sync task goes on.
    _fail();
    // Failures return 0 too, since ACE takes -1 from a timer handler as a request to cancel it and
    // call handle_close.
    return 0;
}

} // namespace qel
