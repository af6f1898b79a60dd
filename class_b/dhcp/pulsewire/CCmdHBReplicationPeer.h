// class_b/dhcp/pulsewire/CCmdHBReplicationPeer.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CExtAsyncResult.h"
#include "class_a/standard/CGeneralPtr.h"

namespace qel {

class CPulsewireTask;

/// Rebuilds a heartbeat task's targets on its own thread after the replication peers changed
/// ("cmd-heartbeat-replication-peer"); nobody waits for its result.
class CCmdHBReplicationPeer : public CAsyncCommand {
public:
    CCmdHBReplicationPeer(CGeneralPtr<CAppEvent> event, CPulsewireTask* task);
    ~CCmdHBReplicationPeer() override;

    /// A failed rebuild is reported to the facade and thrown again as
    /// "Failed to propagate replication peer notification.".
    void execute(int32_t threadIndex) override;
    void complete() override;
    void completeDropped() override;

    const CGeneralPtr<CAppEvent>& event() const { return _event; }

private:
    CGeneralPtr<CAppEvent> _event;
    CPulsewireTask* _task;
    CExtAsyncResult<bool> _result;
};

} // namespace qel
