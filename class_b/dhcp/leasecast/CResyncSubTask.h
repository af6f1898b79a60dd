// class_b/dhcp/leasecast/CResyncSubTask.h
#pragma once
#include "class_b/dhcp/leasecast/CLeasecastTask.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace qel {

class CResyncJob;
class CResyncSubTLS;

/// Runs one re-sync job on a thread of its own ("<context>-resync-subtask"): opens the job's
/// session, then writes one batch per timer tick until every class is dumped, and sets its
/// finished flag. A batch that fails rolls the transaction back, deletes the partial file,
/// is reported and ends the job as failed, so that the re-sync task goes on with the next one.
/// The re-sync task reads the flags from its own thread, stops and deletes the sub-task. A stop
/// interrupts a step that waits for the workers reading ahead: the job ends unfinished, as a
/// stop between steps leaves it.
class CResyncSubTask : public CLeasecastTask {
public:
    explicit CResyncSubTask(const CResyncJob& job);
    ~CResyncSubTask() override;

    int32_t peerId() const { return _peerId; }
    const std::string& resyncFolder() const { return _resyncFolder; }
    bool isFinished() const { return _finished.load(); }
    /// Finished without a full copy.
    bool hasFailed() const { return _failed.load(); }
    CResyncSubTLS& state() { return *_state; }

    int handle_timeout(const ACE_Time_Value& now, const void* argument) override;
    int stop() override;

private:
    void _open() override;
    void _close() override;
    void _scheduleDispatch();
    void _fail();

    std::unique_ptr<CResyncSubTLS> _state;
    std::atomic<bool> _finished{false};
    std::atomic<bool> _failed{false};
    /// Set by a stop from another thread before it interrupts the step.
    std::atomic<bool> _interrupted{false};
    int32_t _peerId;
    std::string _resyncFolder;
    std::string _peerTarget;
};

} // namespace qel
