// class_b/dhcp/dhcp_database/tests/support/FakePeerSource.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_database/CIReplicatePeerSource.h"
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {

/// Replication peers from their text forms; may be told to fail.
class FakePeerSource : public CIReplicatePeerSource {
public:
    std::vector<CReplicatePeerInfo> replicatePeers() override {
        std::lock_guard<std::mutex> guard(_lock);
        if (fail)
            QEL_THROW_STATIC(qel::CException, "test::replicatePeers",
                             qel::CMessage("Cannot list the replication peers."),
                             qel::CMessage("Test reason."));
        std::vector<CReplicatePeerInfo> out;
        for (const auto& text : _texts) {
            qel::CStringMap map;
            map.assign(text);
            out.emplace_back(map);
        }
        return out;
    }
    void set(std::vector<std::string> texts) {
        std::lock_guard<std::mutex> guard(_lock);
        _texts = std::move(texts);
    }
    /// One peer naming the heartbeat endpoints.
    void monitor(const std::string& hbMonitor, int oid = 7) {
        set({"target=peer-" + std::to_string(oid) + "\nhb_monitor=" + hbMonitor +
             "\noid=" + std::to_string(oid) + "\n"});
    }

    std::atomic<bool> fail{false};

private:
    std::mutex _lock;
    std::vector<std::string> _texts;
};

} // namespace qel::test
