// class_b/dhcp/dhcp_database/tests/support/RecordingNotifier.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/extended/CIReplicationNotifier.h"
#include "class_a/standard/CGeneralPtr.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {

/// Keeps the class and family of every event it is told of.
class RecordingNotifier : public qel::CIReplicationNotifier {
public:
    void notify(CGeneralPtr<CAppEvent> event, CProtocolFamily family) override {
        std::lock_guard<std::mutex> guard(_lock);
        _calls.emplace_back(event->eventClass(), family.value());
    }
    std::vector<std::pair<std::string, int>> snapshot() {
        std::lock_guard<std::mutex> guard(_lock);
        return _calls;
    }

private:
    std::mutex _lock;
    std::vector<std::pair<std::string, int>> _calls;
};

} // namespace qel::test
