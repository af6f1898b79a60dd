// class_b/dhcp/leasecast/CWriterPeerSet.cpp
#include "class_b/dhcp/leasecast/CWriterPeerSet.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"

namespace qel {

// Holds a copy of the writer's peers under a lock, so that other threads can ask which changes are
// wanted without touching the writer's own targets. The writer replaces the copy as a whole, and a
// query sees either the old set or the new one. The rule in takes() needs no lock and also serves
// the writer directly.
void CWriterPeerSet::assign(std::vector<CReplicatePeerInfo> peers) {
    std::lock_guard<std::mutex> guard(_lock);
    _peers = std::move(peers);
}

void CWriterPeerSet::logOrigin(CMasterController* controller, const std::string& className,
                               const std::string& target, int32_t server) {
    CLeasecastLog::log(controller, CException::Debug,
                       CMessage("Skipping event change for class '%1' to target %2 (server id "
                                "%3). The target originated this event.")
                           << className << target << server);
}

bool CWriterPeerSet::takes(const CReplicatePeerInfo& peer, const std::string& className,
                           int32_t server) {
    // A peer with index 4 takes a change made on server 5 but not one made on server 4; with index
    // -1 it takes both.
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

std::vector<std::string> CWriterPeerSet::origins(const std::string& className,
                                                 int32_t server) const {
    std::lock_guard<std::mutex> guard(_lock);
    std::vector<std::string> out;
    // The test against -1 matters when the server is -1 as well: without it, peers of unknown
    // index would count as the origin.
    for (const CReplicatePeerInfo& peer : _peers)
        if (peer.enabled() && peer.takesClass(className) && peer.serverIndex() != -1 &&
            peer.serverIndex() == server)
            out.push_back(peer.target());
    return out;
}

} // namespace qel
