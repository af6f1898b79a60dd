// class_b/dhcp/leasecast/CCmdSyncReplicationPeer.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CExtAsyncResult.h"
#include "class_a/standard/CGeneralPtr.h"

namespace qel {

class CReceiverTLS;

/// A replication-peer event passed on to the receiver of the other protocol family
/// ("cmd-sync-publisher-replication-peer"), handled there without passing it on again;
/// nobody waits for it.
class CCmdSyncReplicationPeer : public CAsyncCommand {
public:
    CCmdSyncReplicationPeer(qel::CGeneralPtr<qel::CAppEvent> event, CReceiverTLS* state,
                            CMasterController* controller);
    ~CCmdSyncReplicationPeer() override;

    void execute(int32_t threadIndex) override;
    void complete() override;
    void completeDropped() override;

private:
    qel::CGeneralPtr<qel::CAppEvent> _event;
    CReceiverTLS* _state;
    CMasterController* _controller;
    CExtAsyncResult<bool> _result;
};

} // namespace qel
