// class_b/dhcp/leasecast/CCmdSyncReplicationPeer.cpp
#include "class_b/dhcp/leasecast/CCmdSyncReplicationPeer.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/leasecast/CReceiverTLS.h"

namespace qel {

CCmdSyncReplicationPeer::CCmdSyncReplicationPeer(qel::CGeneralPtr<qel::CAppEvent> event,
                                                 CReceiverTLS* state, CMasterController* controller)
    : CAsyncCommand("cmd-sync-publisher-replication-peer", ""), _event(event), _state(state),
      _controller(controller), _result(new bool(false), controller) {}

CCmdSyncReplicationPeer::~CCmdSyncReplicationPeer() = default;

void CCmdSyncReplicationPeer::execute(int32_t) {
    try {
        _state->replicatePeer(_event, false);
        _result.setSucceeded(true);
    } catch (qel::CException& e) {
        if (_controller != nullptr)
            e.report(_controller->exceptionFacade());
        QEL_THROW(qel::CException, "CCmdSyncReplicationPeer::execute",
                  qel::CMessage("Failed to propagate replication peer notification."),
                  qel::CMessage("An exception occured during notification."));
    }
}

void CCmdSyncReplicationPeer::complete() {
    _result.signal();
}

void CCmdSyncReplicationPeer::completeDropped() {
    _result.signalDropped();
}

} // namespace qel
