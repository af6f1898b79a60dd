// class_b/dhcp/leasecast/CPublisherTask.h
#pragma once
#include "class_a/ace_ext/CCommandQueueTask.h"
#include "class_a/ace_ext/CSTReactor.h"
#include "class_b/dhcp/leasecast/CPublisherTLS.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace qel {

/// One replication peer's publisher ("sync-publisher"): connects to the peer's console and
/// sends the closed logs of the peer folder (those of its "resync" folder first), each as one
/// transaction, in the order they were closed, deleting each only once the peer acknowledged
/// its end. An unreachable peer is tried again after a back-off (kFirstRetry seconds, doubled
/// after each failure up to kLastRetry, back to the first once connected) while its port query,
/// sent again every second, waits for the peer all that time: a peer that comes back is reached
/// within a second or so. A refused file is held and retried every interval, a lost connection
/// is made again at once.
class CPublisherTask : public qel::CCommandQueueTask<qel::CSTReactor> {
public:
    CPublisherTask(const std::string& target, const std::string& folder, const std::string& user,
                   const std::string& password, bool enabled, CMasterController* controller);
    ~CPublisherTask() override;

    static constexpr int32_t kFirstRetry = 1;
    static constexpr int32_t kLastRetry = 60;

    std::string serverName() const { return _state->serverName(); }
    /// From any thread: the server index the peer's console named when it was last reached;
    /// -1 until then.
    int32_t peerIndex() const { return _peerIndex.load(); }
    /// Cancels the wait on the peer first, so that a peer that cannot be reached or stopped
    /// reading does not hold the stop; the log being sent stays and goes whole next time.
    int stop() override;
    int handle_timeout(const ACE_Time_Value& now, const void* argument) override;

protected:
    int _init() override;
    int _body() override;

private:
    void _scheduleConnect(std::chrono::milliseconds delay);
    void _scheduleDispatch(int32_t delay);
    void _reconnect();
    void _dispatch();
    void _scanFiles();
    void _log(int level, const qel::CMessage& message);
    /// Reports the exception being handled, unless it only tells of the stop's cancel.
    void _reportUnlessCancelled();

    std::unique_ptr<CPublisherTLS> _state;
    /// The file whose sending lost the connection last; empty once a file went through.
    std::string _brokeLink;
    /// The refusal that holds the peer (file and reason), logged once and then at most once a
    /// minute; empty once a file went through.
    std::string _held;
    std::chrono::steady_clock::time_point _heldLogged;
    /// Whether the peer went (its link lost, or not there at a connection attempt) and was not
    /// reached since: it was logged once at warning level.
    bool _peerAway = false;
    /// The back-off of the next connection attempt, in seconds.
    int32_t _retry = kFirstRetry;
    std::atomic<int32_t> _peerIndex{-1};
};

} // namespace qel
