// class_b/dhcp/pulsewire/CSystemEvent.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/extended/CSystemMode.h"

#include <cstdint>
#include <string>

namespace qel {

/// This server changed its mode: "modify" of "system_mode", instance 0.
class CSystemEvent : public CAppEvent {
public:
    /// fromHeartbeat marks the decisions of the heartbeat tasks themselves.
    CSystemEvent(int32_t server, const CSystemMode& mode, bool fromHeartbeat = false);
    ~CSystemEvent() override;

    /// The base keys, then "new_mode" as the mode's text.
    void toMap(CStringMap& map) const override;

    const CSystemMode& newMode() const { return _mode; }
    bool fromHeartbeat() const { return _fromHeartbeat; }

    static const std::string& eventClassName();

private:
    CSystemMode _mode;
    bool _fromHeartbeat;
};

} // namespace qel
