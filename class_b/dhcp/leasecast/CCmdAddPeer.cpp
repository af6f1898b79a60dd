// class_b/dhcp/leasecast/CCmdAddPeer.cpp
#include "class_b/dhcp/leasecast/CCmdAddPeer.h"

#include "class_b/dhcp/leasecast/CWriterTLS.h"

namespace qel {

CCmdAddPeer::CCmdAddPeer(CWriterTLS* writer, int32_t peerId, const CReplicatePeerInfo& peer,
                         CMasterController* controller)
    : CWaitedCommand("cmd-sync-writer-add-peer", controller), _writer(writer), _peerId(peerId),
      _peer(peer) {}

void CCmdAddPeer::_run() {
    _writer->addPeer(_peerId, _peer, std::string());
}

} // namespace qel
