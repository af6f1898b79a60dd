// class_b/dhcp/leasecast/CResyncJob.h
#pragma once
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qel {

class CMasterController;

class CIDHCPContext;

/// One request to give a replication peer a full copy of the replicated objects: a DHCP
/// context of the job's own (taken from the requester's clone), the job's number among the
/// peer's outstanding jobs (number 1 also dumps the generic classes), the peer's record id and
/// description, and the peer's re-sync folder. Copies share the context; whichever copy
/// releases it first closes and deletes it, the others then see none.
class CResyncJob {
public:
    /// Takes the context.
    CResyncJob(CMasterController* controller, int32_t number, CIDHCPContext* context,
               int32_t peerId, const CReplicatePeerInfo& peer);
    virtual ~CResyncJob();
    CResyncJob(const CResyncJob&) = default;
    CResyncJob& operator=(const CResyncJob&) = default;

    CMasterController* masterController() const { return _controller; }
    int32_t number() const { return _number; }
    int32_t peerId() const { return _peerId; }
    const CReplicatePeerInfo& peer() const { return _peer; }
    /// Null once released.
    CIDHCPContext* context() const;
    /// The peer folder below the sync folder, and its "resync" folder.
    const std::string& peerFolder() const { return _peerFolder; }
    std::string resyncFolder() const;
    /// Closes and deletes the context once for all copies; a failing close is reported.
    void releaseContext();
    /// The same request on a context of its own, a clone of this job's (none when this job
    /// has none left), for a later attempt.
    CResyncJob again() const;

    /// The peer's folder below the storage path's sync folder.
    static std::string peerFolderOf(CMasterController* controller, const CReplicatePeerInfo& peer);

private:
    struct ContextCell {
        CIDHCPContext* context = nullptr;
    };

    CMasterController* _controller;
    int32_t _number;
    std::shared_ptr<ContextCell> _context;
    int32_t _peerId;
    CReplicatePeerInfo _peer;
    std::string _peerFolder;
};

} // namespace qel
