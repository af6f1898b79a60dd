// class_b/dhcp/leasecast/CSessionPeerSource.h
#pragma once
#include "class_b/dhcp/dhcp_database/CIReplicatePeerSource.h"

namespace qel {

class CMasterController;

class CPrstDBSession;

/// The replication peers stored in the database, read on a receiver's session each time they
/// are asked for; every peer, however many there are.
class CSessionPeerSource : public CIReplicatePeerSource {
public:
    CSessionPeerSource(CMasterController* controller, qel::CPrstDBSession* session);
    ~CSessionPeerSource() override;

    std::vector<CReplicatePeerInfo> replicatePeers() override;

private:
    CMasterController* _controller;
    qel::CPrstDBSession* _session;
};

} // namespace qel
