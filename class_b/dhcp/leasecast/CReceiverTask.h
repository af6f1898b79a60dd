// class_b/dhcp/leasecast/CReceiverTask.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_b/dhcp/leasecast/CLeasecastTask.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace qel {

class CIDHCPContext;
class CIReplicatePeerSource;
class CIReplicatedObjectFinder;
class CReceiverTLS;
class CResyncTask;
class CWriterTask;

class CIReplicationNotifier;

/// The receiver of one protocol family ("<context>-sync-receiver"): follows the system bus,
/// turns each change of a replicated object into a change record for the writer, keeps the
/// writer's peers in step with the replication peers, and relays peer changes to the other
/// family's receiver.
class CReceiverTask : public CLeasecastTask {
public:
    CReceiverTask(CIDHCPContext* context, qel::CIReplicationNotifier* notifier, CWriterTask* writer,
                  std::shared_ptr<CIReplicatePeerSource> peers = {},
                  std::shared_ptr<CIReplicatedObjectFinder> finder = {},
                  CResyncTask* resync = nullptr);
    ~CReceiverTask() override;

    /// Queues the event on this receiver, handled there without being passed on again.
    void forward(qel::CGeneralPtr<qel::CAppEvent> event);

    /// Lets the receiver run the events queued before, so that their records reach the writer,
    /// then stops it. Events left undone make every peer owe a full copy.
    int stop() override;

    /// While the queue is full a sender on another thread (the bus) waits for room, at most
    /// kFullQueueWaitMs, so that a burst of changes slows its publishers instead of losing a
    /// change. What still cannot be queued makes every peer owe a full copy, logged once, and
    /// the queue's refusal is thrown.
    static constexpr int kFullQueueWaitMs = 60000;
    void sendCommand(CommandPtr command) override;
    void setFullQueueWait(std::chrono::milliseconds limit) { _fullQueueWait = limit; }

    CReceiverTLS& state() { return *_state; }

private:
    void _open() override;
    void _close() override;
    void _missedChanges();

    std::unique_ptr<CReceiverTLS> _state;
    CWriterTask* _writer;
    std::atomic<bool> _missed{false};
    std::chrono::milliseconds _fullQueueWait{kFullQueueWaitMs};
    qel::CIReplicationNotifier* _notifier;
};

} // namespace qel
