// class_b/dhcp/leasecast/CResyncJob.cpp
#include "class_b/dhcp/leasecast/CResyncJob.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"

namespace qel {

// Carries one copy request and governs the life of its DHCP context. Copies of a job share one
// cell holding that context, so a release through one empties it for all. again() clones the
// context into a new cell and so must be called before releaseContext(), or the new job has none.
CResyncJob::CResyncJob(CMasterController* controller, int32_t number, CIDHCPContext* context,
                       int32_t peerId, const CReplicatePeerInfo& peer)
    : _controller(controller), _number(number), _context(std::make_shared<ContextCell>()),
      _peerId(peerId), _peer(peer), _peerFolder(peerFolderOf(controller, peer)) {
    _context->context = context;
}

// Does not free the context, which other copies may still use; releaseContext() has to be called
// for that.
CResyncJob::~CResyncJob() = default;

std::string CResyncJob::peerFolderOf(CMasterController* controller,
                                     const CReplicatePeerInfo& peer) {
    return CSyncConstants::syncFolder(controller->storagePath()) + "/" + peer.logdir();
}

CIDHCPContext* CResyncJob::context() const {
    return _context->context;
}

std::string CResyncJob::resyncFolder() const {
    return CSyncConstants::resyncFolder(_peerFolder);
}

CResyncJob CResyncJob::again() const {
    CIDHCPContext* context = _context->context;
    return CResyncJob(_controller, _number, context != nullptr ? context->clone() : nullptr,
                      _peerId, _peer);
}

// The cell is emptied before the close, so even when the close throws, the context is deleted and
// the other copies see null.
void CResyncJob::releaseContext() {
    std::unique_ptr<CIDHCPContext> context(_context->context);
    _context->context = nullptr;
    if (!context)
        return;
    try {
        context->close();
    } catch (const qel::CException&) {
        CLeasecastLog::reportCaught(_controller);
    }
}

} // namespace qel
