// class_b/dhcp/leasecast/CWriterPeerSet.cpp
#include "class_b/dhcp/leasecast/CWriterPeerSet.h"

namespace qel {

void CWriterPeerSet::assign(std::vector<CReplicatePeerInfo> peers) {
    std::lock_guard<std::mutex> guard(_lock);
    _peers = std::move(peers);
}

bool CWriterPeerSet::takes(const CReplicatePeerInfo& peer, const std::string& className,
                           int32_t server) {
    return peer.enabled() && peer.takesClass(className) &&
           (peer.serverIndex() == -1 || peer.serverIndex() != server);
}

bool CWriterPeerSet::anyTakes(const std::string& className, int32_t server) const {
    std::lock_guard<std::mutex> guard(_lock);
    for (const CReplicatePeerInfo& peer : _peers)
        if (takes(peer, className, server))
            return true;
    return false;
}

} // namespace qel
