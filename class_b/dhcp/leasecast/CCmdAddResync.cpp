// class_b/dhcp/leasecast/CCmdAddResync.cpp
#include "class_b/dhcp/leasecast/CCmdAddResync.h"

#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CResyncTLS.h"

#include <memory>

namespace qel {

CCmdAddResync::CCmdAddResync(CResyncTLS* resync, CIDHCPContext* context, int32_t peerId,
                             const CReplicatePeerInfo& peer, CMasterController* controller)
    : CWaitedCommand("cmd-resync-add-resync", controller), _resync(resync), _context(context),
      _peerId(peerId), _peer(peer), _controller(controller) {}

CCmdAddResync::~CCmdAddResync() {
    // Dropped unexecuted: nobody else will close the context.
    std::unique_ptr<CIDHCPContext> context(_context);
    if (!context)
        return;
    try {
        context->close();
    } catch (const qel::CException&) {
        CLeasecastLog::reportCaught(_controller);
    }
}

void CCmdAddResync::_run() {
    CIDHCPContext* context = _context;
    _context = nullptr;
    _resync->addResync(context, _peerId, _peer);
}

} // namespace qel
