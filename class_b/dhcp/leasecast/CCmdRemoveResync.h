// class_b/dhcp/leasecast/CCmdRemoveResync.h
#pragma once
#include "class_b/dhcp/leasecast/CWaitedCommand.h"

namespace qel {

class CResyncTLS;

/// Ends the re-sync of a replication peer on the re-sync thread ("cmd-resync-remove-resync");
/// the sender waits.
class CCmdRemoveResync : public CWaitedCommand {
public:
    CCmdRemoveResync(CResyncTLS* resync, int32_t peerId, CMasterController* controller);

protected:
    void _run() override;

private:
    CResyncTLS* _resync;
    int32_t _peerId;
};

} // namespace qel
