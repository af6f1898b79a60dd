// class_b/dhcp/leasecast/CCmdRefreshPeerIndex.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"
#include "class_b/dhcp/leasecast/CWaitedCommand.h"

namespace qel {

class CWriterTLS;

/// Sets a replication peer's server index on the writer thread
/// ("cmd-sync-writer-refresh-peer-index"); the sender waits.
class CCmdRefreshPeerIndex : public CWaitedCommand {
public:
    CCmdRefreshPeerIndex(CWriterTLS* writer, int32_t peerId, const qel::CIPAddress& address,
                         int32_t index, CMasterController* controller);

protected:
    void _run() override;

private:
    CWriterTLS* _writer;
    int32_t _peerId;
    qel::CIPAddress _address;
    int32_t _index;
};

} // namespace qel
