// class_b/dhcp/leasecast/CWriterTask.cpp
#include "class_b/dhcp/leasecast/CWriterTask.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/leasecast/CCmdAddPeer.h"
#include "class_b/dhcp/leasecast/CCmdRecordEvent.h"
#include "class_b/dhcp/leasecast/CCmdRefreshPeer.h"
#include "class_b/dhcp/leasecast/CCmdRefreshPeerIndex.h"
#include "class_b/dhcp/leasecast/CCmdRemovePeer.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"

#include <ace/Time_Value.h>

#include <chrono>

namespace qel {

// Callers on other threads never touch the writer's state directly: peer changes and recorded
// events become commands that carry a pointer to it, so the map of targets needs no lock. Peer
// changes go through a waiting send, while events are queued without waiting for their write. A
// timer that rearms itself numbers the working logs at each interval, and a flag carries news of
// lost changes over to the writer thread.
CWriterTask::CWriterTask(CMasterController* controller, CWriterTLS::PublisherMaker maker)
    : CLeasecastTask(controller, "sync-writer", "The leasecast writer is running.",
                     "The leasecast writer has exited."),
      _state(std::make_unique<CWriterTLS>(controller, std::move(maker))) {}

CWriterTask::~CWriterTask() {
    // Must run in this body: queued commands hold a raw pointer to _state, which is destroyed once
    // the body ends.
    this->_stopThreads(false);
}

void CWriterTask::addPeer(int32_t peerId, const CReplicatePeerInfo& peer) {
    CWaitedCommand::sendAndWait(*this,
                                new CCmdAddPeer(_state.get(), peerId, peer, masterController()));
}

void CWriterTask::removePeer(int32_t peerId) {
    CWaitedCommand::sendAndWait(*this,
                                new CCmdRemovePeer(_state.get(), peerId, masterController()));
}

void CWriterTask::refreshPeer(int32_t peerId, const CReplicatePeerInfo& peer) {
    CWaitedCommand::sendAndWait(
        *this, new CCmdRefreshPeer(_state.get(), peerId, peer, masterController()));
}

void CWriterTask::refreshPeerIndex(int32_t peerId, const qel::CIPAddress& address, int32_t index) {
    CWaitedCommand::sendAndWait(
        *this, new CCmdRefreshPeerIndex(_state.get(), peerId, address, index, masterController()));
}

void CWriterTask::recordEvent(const CProtocolFamily& family, int32_t serverIndex,
                              const std::string& className, const std::string& record) {
    sendCommand(CommandPtr(new CCmdRecordEvent(_state.get(), masterController(), family,
                                               serverIndex, className, record)));
}

void CWriterTask::sendCommand(CommandPtr command) {
    _sendWaiting(std::move(command), std::chrono::milliseconds(kFullQueueWaitMs));
}

void CWriterTask::missedChanges() {
    // Only the flag is set here, as the state belongs to the writer thread; the next timeout or
    // the closing picks it up.
    _missed = true;
}

void CWriterTask::_takeMissed() {
    // Reading and clearing are one step, so a loss reported just afterwards sets the flag again
    // and is not wiped out.
    if (_missed.exchange(false))
        _state->missedChanges();
}

int CWriterTask::stop() {
    // The records queued before the stop are written first, so that the working logs are
    // numbered after the last of them.
    if (!_drain())
        _missed = true;
    // The flag has to be set before this call, so that _close still finds it.
    return CLeasecastTask::stop();
}

void CWriterTask::_open() {
    // Comes first because it reads the interval that the timer is then armed with.
    _state->open();
    _scheduleDispatch();
}

void CWriterTask::_close() {
    // Stopping numbers every working log, so that a restart sends what was written.
    _takeMissed();
    // Removes every peer, so a loss taken after it would find none left to owe a copy.
    _state->close();
}

void CWriterTask::_scheduleDispatch() {
    // Without a repeat interval the timer fires once. With an interval of 30 seconds and a
    // dispatch lasting 4, the next one starts about 34 seconds after the last began.
    if (reactor()->schedule_timer(this, nullptr, ACE_Time_Value(_state->interval())) < 0)
        QEL_THROW(CException, "CWriterTask::_scheduleDispatch",
                  CMessage("Failed to schedule a timer command."),
                  CMessage("The writer's reactor refused the dispatch timer."));
}

int CWriterTask::handle_timeout(const ACE_Time_Value&, const void*) {
    try {
        _takeMissed();
        _state->dispatch();
    } catch (const CException&) {
        CLeasecastLog::reportCaught(masterController());
    }
    // A failed rotation never ends the next ones.
    try {
        _scheduleDispatch();
    } catch (const CException&) {
        CLeasecastLog::reportCaught(masterController());
    }
    // A return of -1 would make the reactor drop this handler's timer.
    return 0;
}

} // namespace qel
