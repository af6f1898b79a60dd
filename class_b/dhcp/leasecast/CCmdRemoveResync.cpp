// class_b/dhcp/leasecast/CCmdRemoveResync.cpp
#include "class_b/dhcp/leasecast/CCmdRemoveResync.h"

#include "class_b/dhcp/leasecast/CResyncTLS.h"

namespace qel {

CCmdRemoveResync::CCmdRemoveResync(CResyncTLS* resync, int32_t peerId,
                                   CMasterController* controller)
    : CWaitedCommand("cmd-resync-remove-resync", controller), _resync(resync), _peerId(peerId) {}

void CCmdRemoveResync::_run() {
    _resync->removeResync(_peerId);
}

} // namespace qel
