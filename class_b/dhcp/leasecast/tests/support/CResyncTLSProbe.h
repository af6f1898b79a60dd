// class_b/dhcp/leasecast/tests/support/CResyncTLSProbe.h
#pragma once
#include "class_b/dhcp/leasecast/CResyncTLS.h"

#include <cstddef>
#include <set>
#include <string>

namespace leasecast::test {

/// What the re-sync task's state holds: its queued jobs, the folders due for removal and the
/// running sub-task.
class CResyncTLSProbe {
public:
    static size_t queued(const qel::CResyncTLS& tls) { return tls._jobs.size(); }
    static const std::set<std::string>& foldersToRemove(const qel::CResyncTLS& tls) {
        return tls._foldersToRemove;
    }
    static qel::CResyncSubTask* runningSubTask(const qel::CResyncTLS& tls) {
        return tls._running.get();
    }
};

} // namespace leasecast::test
