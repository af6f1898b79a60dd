// class_b/dhcp/leasecast/CCmdAddResync.h
#pragma once
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"
#include "class_b/dhcp/leasecast/CWaitedCommand.h"

namespace qel {

class CIDHCPContext;
class CResyncTLS;

/// Queues a re-sync of a replication peer on the re-sync thread ("cmd-resync-add-resync"),
/// with a DHCP context of the job's own; the sender waits. The context goes to the job when
/// the command runs and is released with the command when it never does.
class CCmdAddResync : public CWaitedCommand {
public:
    /// Takes the context.
    CCmdAddResync(CResyncTLS* resync, CIDHCPContext* context, int32_t peerId,
                  const CReplicatePeerInfo& peer, CMasterController* controller);
    ~CCmdAddResync() override;

protected:
    void _run() override;

private:
    CResyncTLS* _resync;
    CIDHCPContext* _context;
    int32_t _peerId;
    CReplicatePeerInfo _peer;
    CMasterController* _controller;
};

} // namespace qel
