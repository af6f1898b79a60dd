// class_b/dhcp/leasecast/tests/support/CResyncTLSProbe.h
#pragma once
#include "class_b/dhcp/leasecast/CResyncTLS.h"

#include <chrono>
#include <cstddef>
#include <set>
#include <string>

namespace leasecast::test {

/// What the re-sync task's state holds: its queued jobs, the folders due for removal, the
/// running sub-task and the failed jobs waiting to start again.
class CResyncTLSProbe {
public:
    static size_t queued(const qel::CResyncTLS& tls) { return tls._jobs.size(); }
    static const std::set<std::string>& foldersToRemove(const qel::CResyncTLS& tls) {
        return tls._foldersToRemove;
    }
    static qel::CResyncSubTask* runningSubTask(const qel::CResyncTLS& tls) {
        return tls._running.get();
    }
    /// The failed jobs waiting to start again.
    static size_t retries(const qel::CResyncTLS& tls) { return tls._retries.size(); }
    /// Ends their waits: the next dispatch queues them.
    static void endRetryWaits(qel::CResyncTLS& tls) {
        for (auto& retry : tls._retries)
            retry.due = std::chrono::steady_clock::time_point();
    }
};

} // namespace leasecast::test
