// class_b/dhcp/leasecast/CReceiverTask.cpp
#include "class_b/dhcp/leasecast/CReceiverTask.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/leasecast/CCmdSyncReplicationPeer.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CReceiverTLS.h"

using qel::CException;
using qel::CMessage;

namespace {
constexpr int kStartFailure = 10;
}

CReceiverTask::CReceiverTask(CIDHCPContext* context, qel::CIReplicationNotifier* notifier,
                             CWriterTask* writer, std::shared_ptr<CIReplicatePeerSource> peers,
                             std::shared_ptr<CIReplicatedObjectFinder> finder,
                             CResyncTask* resync)
    : qel::CCommandQueueTask<qel::CSTReactor>(context->masterController(),
                                              context->name() + "-sync-receiver", 1),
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

int CReceiverTask::_init() {
    try {
        _state->open(_notifier);
        return 0;
    } catch (const CException&) {
        CLeasecastLog::reportCaught(masterController());
    }
    _state->close();
    return kStartFailure;
}

int CReceiverTask::_body() {
    CLeasecastLog::log(masterController(), CException::Debug,
                       CMessage("The leasecast receiver is running."));
    qel::CCommandQueueTask<qel::CSTReactor>::_body();
    _state->close();
    CLeasecastLog::log(masterController(), CException::Debug,
                       CMessage("The leasecast receiver has exited."));
    return 0;
}
