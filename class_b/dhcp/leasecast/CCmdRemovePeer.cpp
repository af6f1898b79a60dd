// class_b/dhcp/leasecast/CCmdRemovePeer.cpp
#include "class_b/dhcp/leasecast/CCmdRemovePeer.h"

#include "class_b/dhcp/leasecast/CWriterTLS.h"

namespace qel {

CCmdRemovePeer::CCmdRemovePeer(CWriterTLS* writer, int32_t peerId, CMasterController* controller)
    : CWaitedCommand("cmd-sync-writer-remove-peer", controller), _writer(writer), _peerId(peerId) {}

void CCmdRemovePeer::_run() {
    _writer->removePeer(_peerId, true);
}

} // namespace qel
