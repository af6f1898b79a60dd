// class_b/dhcp/leasecast/CResyncTLS.h
#pragma once
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"
#include "class_b/dhcp/leasecast/CResyncJob.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace leasecast::test {
class CResyncTLSProbe;
} // namespace leasecast::test

namespace qel {

class CMasterController;

class CIDHCPContext;
class CResyncSubTask;

/// The re-sync task's state: the queue of jobs, run one at a time in a sub-task, the count of
/// each peer's outstanding jobs, and the re-sync folders due for removal once the publisher
/// has sent what they hold. A job that fails (its sub-task does not start, or its copy breaks
/// off) starts again on a context of its own after a wait, which doubles with each further
/// failure of the peer's jobs up to a limit; meanwhile it stays outstanding and the peer's
/// folder stays, so that the peer's own logs wait for a whole copy. Used on the re-sync task's
/// thread only.
class CResyncTLS {
public:
    /// The wait before a failed job starts again, and the longest one.
    static constexpr int32_t kFirstRetrySeconds = 30;
    static constexpr int32_t kLongestRetrySeconds = 900;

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
    /// reaches 0 and none of the peer's jobs failed. A failed job with a job to try again (the
    /// spare, taken) stays counted and is tried again after the peer's wait; without one the
    /// folder is kept until the plug-in restarts.
    void _jobDone(int32_t peerId, const std::string& folder, bool failed,
                  std::optional<CResyncJob> spare);
    /// A job to try the job again with, on a clone of its context; none when no clone can be
    /// made.
    std::optional<CResyncJob> _spareOf(const CResyncJob& job);
    /// Queues the failed jobs whose wait is over.
    void _queueDueRetries();
    /// Stops the running sub-task; its spare goes with it.
    void _stopRunning();

    CMasterController* _controller;
    SubTaskMaker _maker;
    /// A failed job waiting for its next attempt.
    struct Retry {
        CResyncJob job;
        std::chrono::steady_clock::time_point due;
    };

    std::unique_ptr<CResyncSubTask> _running;
    /// The running job's spare, for a retry.
    std::optional<CResyncJob> _spare;
    std::deque<CResyncJob> _jobs;
    std::vector<Retry> _retries;
    /// The wait before each peer's next retry, in seconds; a peer whose jobs all succeeded has
    /// none.
    std::map<int32_t, int32_t> _retryWaits;
    std::map<int32_t, int32_t> _outstanding;
    std::set<int32_t> _failedPeers;
    std::set<std::string> _foldersToRemove;
};

} // namespace qel
