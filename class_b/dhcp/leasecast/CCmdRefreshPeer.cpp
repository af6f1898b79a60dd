// class_b/dhcp/leasecast/CCmdRefreshPeer.cpp
#include "class_b/dhcp/leasecast/CCmdRefreshPeer.h"

#include "class_b/dhcp/leasecast/CWriterTLS.h"

namespace qel {

CCmdRefreshPeer::CCmdRefreshPeer(CWriterTLS* writer, int32_t peerId, const CReplicatePeerInfo& peer,
                                 CMasterController* controller)
    : CWaitedCommand("cmd-sync-writer-refresh-peer", controller), _writer(writer), _peerId(peerId),
      _peer(peer) {}

void CCmdRefreshPeer::_run() {
    _writer->refreshPeer(_peerId, _peer);
}

} // namespace qel
