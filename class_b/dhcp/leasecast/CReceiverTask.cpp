// class_b/dhcp/leasecast/CReceiverTask.cpp
#include "class_b/dhcp/leasecast/CReceiverTask.h"

#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_a/standard/CException.h"
#include "class_b/dhcp/leasecast/CCmdSyncReplicationPeer.h"
#include "class_b/dhcp/leasecast/CCmdWriterDrain.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CReceiverTLS.h"

CReceiverTask::CReceiverTask(CIDHCPContext* context, qel::CIReplicationNotifier* notifier,
                             CWriterTask* writer, std::shared_ptr<CIReplicatePeerSource> peers,
                             std::shared_ptr<CIReplicatedObjectFinder> finder,
                             CResyncTask* resync)
    : CLeasecastTask(context->masterController(), context->name() + "-sync-receiver",
                     "The leasecast receiver is running.", "The leasecast receiver has exited."),
      _notifier(notifier) {
    _state = std::make_unique<CReceiverTLS>(static_cast<qel::CICommandQueueTask*>(this), context,
                                            writer, std::move(peers), std::move(finder), resync);
}

CReceiverTask::~CReceiverTask() {
    this->_stopThreads(false);
}

void CReceiverTask::forward(qel::CGeneralPtr<qel::CAppEvent> event) {
    sendCommand(CommandPtr(new CCmdSyncReplicationPeer(event, _state.get(), masterController())));
}

int CReceiverTask::stop() {
    // The loop runs nothing once the stop is set: the bus events already queued would be lost.
    if (!isTaskThread() && thr_count() > 0 && !stopping()) {
        try {
            CWaitedCommand::sendAndWait(*this, new CCmdWriterDrain(masterController()));
        } catch (const qel::CException&) {
            CLeasecastLog::reportCaught(masterController());
        }
    }
    return CLeasecastTask::stop();
}

void CReceiverTask::_open() {
    _state->open(_notifier);
}

void CReceiverTask::_close() {
    _state->close();
}
