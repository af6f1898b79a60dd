// class_b/dhcp/leasecast/CWriterTask.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CProtocolFamily.h"
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"
#include "class_b/dhcp/leasecast/CLeasecastTask.h"
#include "class_b/dhcp/leasecast/CWriterTLS.h"

#include <atomic>
#include <memory>
#include <string>

namespace qel {

/// The writer ("sync-writer"): the only thread that touches the peers' transaction logs. It
/// appends the change records it is sent, closes and numbers every peer's working log each
/// "sync.interval" seconds, and starts and stops the peers' publishers. Other threads reach
/// it only through its commands.
class CWriterTask : public CLeasecastTask {
public:
    explicit CWriterTask(CMasterController* controller,
                         CWriterTLS::PublisherMaker maker = CWriterTLS::PublisherMaker());
    ~CWriterTask() override;

    // Waiting senders: the writer's CException is thrown again here.
    void addPeer(int32_t peerId, const CReplicatePeerInfo& peer);
    void removePeer(int32_t peerId);
    void refreshPeer(int32_t peerId, const CReplicatePeerInfo& peer);
    void refreshPeerIndex(int32_t peerId, const qel::CIPAddress& address, int32_t index);
    /// Queued.
    void recordEvent(const CProtocolFamily& family, int32_t serverIndex,
                     const std::string& className, const std::string& record);

    /// While the queue is full a sender on another thread waits for room (at most
    /// kFullQueueWaitMs), so that a burst of changes slows its senders instead of losing a
    /// change or refusing the peers' commands sent behind it. Past that, or once the writer
    /// stops, the queue's refusal is thrown; the writer's own thread is refused at once.
    static constexpr int kFullQueueWaitMs = 60000;
    void sendCommand(CommandPtr command) override;
    /// From any thread, without the queue: changes were lost on their way to the writer, so
    /// every peer owes a full copy (taken on at the next rotation or the stop).
    void missedChanges();

    int handle_timeout(const ACE_Time_Value& now, const void* argument) override;
    /// Lets the writer run what was queued before, then stops it.
    int stop() override;

    /// For the writer thread only.
    CWriterTLS& state() { return *_state; }
    /// From any thread.
    const CWriterPeerSet& peerSet() const { return _state->peerSet(); }

private:
    void _open() override;
    void _close() override;
    void _scheduleDispatch();
    void _takeMissed();

    std::unique_ptr<CWriterTLS> _state;
    std::atomic<bool> _missed{false};
};

} // namespace qel
