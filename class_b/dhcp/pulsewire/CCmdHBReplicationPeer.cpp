// class_b/dhcp/pulsewire/CCmdHBReplicationPeer.cpp
#include "class_b/dhcp/pulsewire/CCmdHBReplicationPeer.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/extended/CSystemMode.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/pulsewire/CPulsewireTask.h"

namespace qel {

CCmdHBReplicationPeer::CCmdHBReplicationPeer(CGeneralPtr<CAppEvent> event, CPulsewireTask* task)
    : CAsyncCommand("cmd-heartbeat-replication-peer", ""), _event(event), _task(task),
      _result(new bool(false), task->masterController()) {}

CCmdHBReplicationPeer::~CCmdHBReplicationPeer() = default;

void CCmdHBReplicationPeer::execute(int32_t) {
    try {
        _task->refreshTargets(CSystemMode(static_cast<int32_t>(CSystemMode::standby)));
        _result.setSucceeded(true);
    } catch (CException& e) {
        if (CMasterController* controller = _task->masterController())
            e.report(controller->exceptionFacade());
        QEL_THROW(CException, "CCmdHBReplicationPeer::execute",
                  CMessage("Failed to propagate replication peer notification."),
                  CMessage("An exception occured during notification."));
    }
}

void CCmdHBReplicationPeer::complete() {
    _result.signal();
}

void CCmdHBReplicationPeer::completeDropped() {
    _result.signalDropped();
}

} // namespace qel
