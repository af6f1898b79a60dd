// class_b/dhcp/leasecast/CCmdRefreshPeerIndex.cpp
#include "class_b/dhcp/leasecast/CCmdRefreshPeerIndex.h"

#include "class_b/dhcp/leasecast/CWriterTLS.h"

namespace qel {

CCmdRefreshPeerIndex::CCmdRefreshPeerIndex(CWriterTLS* writer, int32_t peerId,
                                           const qel::CIPAddress& address, int32_t index,
                                           CMasterController* controller)
    : CWaitedCommand("cmd-sync-writer-refresh-peer-index", controller), _writer(writer),
      _peerId(peerId), _address(address), _index(index) {}

void CCmdRefreshPeerIndex::_run() {
    _writer->refreshPeerIndex(_peerId, _address, _index);
}

} // namespace qel
