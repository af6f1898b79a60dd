// class_b/dhcp/leasecast/CSessionPeerSource.cpp
#include "class_b/dhcp/leasecast/CSessionPeerSource.h"

#include "class_b/dhcp/dhcp_database/CPrstSyncDeserializer.h"

namespace qel {

// Loads the stored peers afresh on each call, with a reader made for that call. The controller and
// the session are borrowed, so both must stay alive as long as peers are asked for.
CSessionPeerSource::CSessionPeerSource(CMasterController* controller, qel::CPrstDBSession* session)
    : _controller(controller), _session(session) {}

CSessionPeerSource::~CSessionPeerSource() = default;

std::vector<CReplicatePeerInfo> CSessionPeerSource::replicatePeers() {
    CPrstSyncDeserializer reader(_controller, _session);
    std::vector<CReplicatePeerInfo> peers;
    for (const CSyncTarget& target : reader.load())
        peers.push_back(target);
    return peers;
}

} // namespace qel
