// class_b/dhcp/leasecast/CReceiverTask.cpp
#include "class_b/dhcp/leasecast/CReceiverTask.h"

#include "class_a/ace_ext/CExQueueFull.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/leasecast/CCmdSyncReplicationPeer.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CReceiverTLS.h"
#include "class_b/dhcp/leasecast/CWriterTask.h"

namespace qel {

// Runs a CReceiverTLS on the task's thread and feeds it through the command queue. The thread
// opens and closes the state in _open() and _close(), and in between runs the queued commands
// against it. When sendCommand() finds no room in time, or stop() cannot drain the queue, the loss
// goes through _missedChanges() to the writer.
CReceiverTask::CReceiverTask(CIDHCPContext* context, qel::CIReplicationNotifier* notifier,
                             CWriterTask* writer, std::shared_ptr<CIReplicatePeerSource> peers,
                             std::shared_ptr<CIReplicatedObjectFinder> finder,
                             CResyncTask* resync)
    : CLeasecastTask(context->masterController(), context->name() + "-sync-receiver",
                     "The leasecast receiver is running.", "The leasecast receiver has exited."),
      _writer(writer), _notifier(notifier) {
    _state = std::make_unique<CReceiverTLS>(static_cast<qel::CICommandQueueTask*>(this), context,
                                            writer, std::move(peers), std::move(finder), resync);
}

// The thread is stopped here, while _state and this class's overrides still exist; in the base
// destructor they would already be gone.
CReceiverTask::~CReceiverTask() {
    this->_stopThreads(false);
}

// The command carries a plain pointer to _state, so it must not run after this task is gone.
void CReceiverTask::forward(qel::CGeneralPtr<qel::CAppEvent> event) {
    sendCommand(CommandPtr(new CCmdSyncReplicationPeer(event, _state.get(), masterController())));
}

int CReceiverTask::stop() {
    // The bus events already queued become records first.
    if (!_drain())
        _missedChanges();
    return CLeasecastTask::stop();
}

void CReceiverTask::sendCommand(CommandPtr command) {
    try {
        _sendWaiting(std::move(command), _fullQueueWait);
    } catch (const qel::CExQueueFull&) {
        _missedChanges();
        throw;
    }
}

// The writer is told every time. The exchange lets only the first caller on to the log, even when
// several threads fail to send at once.
void CReceiverTask::_missedChanges() {
    if (_writer != nullptr)
        _writer->missedChanges();
    if (_missed.exchange(true))
        return;
    CLeasecastLog::log(masterController(), qel::CException::Error,
                       qel::CMessage("Task '%1' could not take every change: each replication "
                                     "peer gets a full copy when the plug-in starts again.")
                           << taskName());
}

void CReceiverTask::_open() {
    _state->open(_notifier);
}

void CReceiverTask::_close() {
    _state->close();
}

} // namespace qel
