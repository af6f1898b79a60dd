// class_b/dhcp/leasecast/CResyncTLS.h
#pragma once
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"
#include "class_b/dhcp/leasecast/CResyncJob.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace leasecast::test {
class CResyncTLSProbe;
} // namespace leasecast::test

namespace qel {

class CMasterController;

class CIDHCPContext;
class CResyncSubTask;

/// The re-sync task's state: the queue of jobs, run one at a time in a sub-task, the count of
/// each peer's outstanding jobs, and the re-sync folders due for removal once the publisher
/// has sent what they hold. Used on the re-sync task's thread only.
class CResyncTLS {
public:
    /// Builds and runs the sub-task of a job into the pointer, which may stay null when the job
    /// is served without one; non-zero when it did not start.
    using SubTaskMaker = std::function<int(const CResyncJob&, std::unique_ptr<CResyncSubTask>&)>;

    explicit CResyncTLS(CMasterController* controller, SubTaskMaker maker = {});
    virtual ~CResyncTLS();

    /// Creates the peer's re-sync folder, counts and queues a job on the context (taken; also
    /// when this throws), and dispatches.
    void addResync(CIDHCPContext* context, int32_t peerId, const CReplicatePeerInfo& peer);
    /// Stops the peer's running job and drops its queued ones.
    void removeResync(int32_t peerId);
    /// True while a sub-task runs or one was started.
    bool dispatch();
    void open();
    /// Stops the running sub-task and drops the queued jobs with their contexts.
    void stopSubTask();

    /// The peer's jobs not over yet, the running one included.
    int32_t outstanding(int32_t peerId) const;

    /// The default maker: a running CResyncSubTask.
    static int startSubTask(const CResyncJob& job, std::unique_ptr<CResyncSubTask>& out);

private:
    friend class ::leasecast::test::CResyncTLSProbe;

    void _createResyncDir(const CResyncJob& job);
    void _removeResyncDirs();
    bool _reapSubTask();
    void _createSubTask(const CResyncJob& job);
    /// A job is over: the peer's count drops, and its folder is due for removal when the count
    /// reaches 0 and none of the peer's jobs failed.
    void _jobDone(int32_t peerId, const std::string& folder, bool failed);
    void _stopRunning();

    CMasterController* _controller;
    SubTaskMaker _maker;
    std::unique_ptr<CResyncSubTask> _running;
    std::deque<CResyncJob> _jobs;
    std::map<int32_t, int32_t> _outstanding;
    std::set<int32_t> _failedPeers;
    std::set<std::string> _foldersToRemove;
};

} // namespace qel
