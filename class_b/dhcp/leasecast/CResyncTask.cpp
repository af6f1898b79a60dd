// class_b/dhcp/leasecast/CResyncTask.cpp
#include "class_b/dhcp/leasecast/CResyncTask.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/leasecast/CCmdAddResync.h"
#include "class_b/dhcp/leasecast/CCmdRemoveResync.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"

#include <ace/Time_Value.h>

#include <exception>

namespace qel {

// Runs the re-sync queue on a thread of its own by a chain of single timers. Opening sets the
// first, and each tick dispatches the state once and sets the next. Requests from other threads
// become commands that the task's thread runs against the same state, so the state itself carries
// no lock; the callers block until their command is over.
CResyncTask::CResyncTask(CMasterController* controller, CResyncTLS::SubTaskMaker maker)
    : CLeasecastTask(controller, "sync-resync", "The leasecast resync is running.",
                     "The leasecast resync has exited."),
      _state(std::make_unique<CResyncTLS>(controller, std::move(maker))) {}

CResyncTask::~CResyncTask() {
    // The thread has to end while _state still exists, because members are destroyed only after
    // this body.
    this->_stopThreads(false);
}

void CResyncTask::addResync(CIDHCPContext* requester, int32_t peerId,
                            const CReplicatePeerInfo& peer) {
    // The context is cloned on the caller's thread, before the command is queued, so the
    // requester's own context is not shared with the job.
    CWaitedCommand::sendAndWait(*this, new CCmdAddResync(_state.get(), requester->clone(), peerId,
                                                         peer, masterController()));
}

void CResyncTask::removeResync(int32_t peerId) {
    CWaitedCommand::sendAndWait(*this,
                                new CCmdRemoveResync(_state.get(), peerId, masterController()));
}

void CResyncTask::_open() {
    _state->open();
    _scheduleDispatch(0);
}

void CResyncTask::_close() {
    _state->stopSubTask();
}

void CResyncTask::_scheduleDispatch(int32_t seconds) {
    if (reactor()->schedule_timer(this, nullptr, ACE_Time_Value(seconds)) < 0)
        QEL_THROW(CException, "CResyncTask::_scheduleDispatch",
                  CMessage("Failed to schedule a timer command."),
                  CMessage("The re-sync task's reactor refused the dispatch timer."));
}

int CResyncTask::handle_timeout(const ACE_Time_Value&, const void*) {
    // Stays true when dispatch throws, so a failed tick is followed by another after 3 s, not 10
    // s.
    bool busy = true;
    try {
        busy = _state->dispatch();
    } catch (const CException&) {
        CLeasecastLog::reportCaught(masterController());
    } catch (const std::exception& e) {
        CLeasecastLog::log(masterController(), CException::Error,
                           CMessage("The leasecast resync failed: %1") << e.what());
    }
    // A failed dispatch never ends the later ones.
    try {
        _scheduleDispatch(busy ? kBusyInterval : kIdleInterval);
    } catch (const CException&) {
        CLeasecastLog::reportCaught(masterController());
    }
    // Zero keeps the handler registered with the reactor; -1 would have it removed.
    return 0;
}

} // namespace qel
