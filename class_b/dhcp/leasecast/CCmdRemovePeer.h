// class_b/dhcp/leasecast/CCmdRemovePeer.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"
#include "class_b/dhcp/leasecast/CWaitedCommand.h"

namespace qel {

class CWriterTLS;

/// Removes a replication peer and its logs on the writer thread ("cmd-sync-writer-remove-peer");
/// the sender waits.
class CCmdRemovePeer : public CWaitedCommand {
public:
    CCmdRemovePeer(CWriterTLS* writer, int32_t peerId, CMasterController* controller);

protected:
    void _run() override;

private:
    CWriterTLS* _writer;
    int32_t _peerId;
};

} // namespace qel
