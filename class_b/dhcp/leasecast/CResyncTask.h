// class_b/dhcp/leasecast/CResyncTask.h
#pragma once
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"
#include "class_b/dhcp/leasecast/CLeasecastTask.h"
#include "class_b/dhcp/leasecast/CResyncTLS.h"

#include <cstdint>
#include <memory>

namespace qel {

class CIDHCPContext;

/// The re-sync task ("sync-resync"): keeps the re-sync requests of all peers and both families
/// as a queue of jobs and runs them one at a time, each in a sub-task of its own, checking
/// every 3 s while one runs and every 10 s when idle. Other threads reach it only through its
/// commands, and wait for them.
class CResyncTask : public CLeasecastTask {
public:
    explicit CResyncTask(CMasterController* controller,
                         CResyncTLS::SubTaskMaker maker = CResyncTLS::SubTaskMaker());
    ~CResyncTask() override;

    /// A re-sync of the peer on a clone of the requester's context; the task's CException is
    /// thrown again here.
    void addResync(CIDHCPContext* requester, int32_t peerId, const CReplicatePeerInfo& peer);
    void removeResync(int32_t peerId);

    int handle_timeout(const ACE_Time_Value& now, const void* argument) override;

    /// For the task's thread only.
    CResyncTLS& state() { return *_state; }

    /// Seconds between ticks.
    static constexpr int32_t kBusyInterval = 3;
    static constexpr int32_t kIdleInterval = 10;

private:
    void _open() override;
    void _close() override;
    void _scheduleDispatch(int32_t seconds);

    std::unique_ptr<CResyncTLS> _state;
};

} // namespace qel
