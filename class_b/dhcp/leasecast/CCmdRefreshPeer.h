// class_b/dhcp/leasecast/CCmdRefreshPeer.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"
#include "class_b/dhcp/leasecast/CWaitedCommand.h"

namespace qel {

class CWriterTLS;

/// Replaces a replication peer's description on the writer thread ("cmd-sync-writer-refresh-peer");
/// the sender waits.
class CCmdRefreshPeer : public CWaitedCommand {
public:
    CCmdRefreshPeer(CWriterTLS* writer, int32_t peerId, const CReplicatePeerInfo& peer,
                    CMasterController* controller);

protected:
    void _run() override;

private:
    CWriterTLS* _writer;
    int32_t _peerId;
    CReplicatePeerInfo _peer;
};

} // namespace qel
