// class_b/dhcp/pulsewire/CSystemEvent.cpp
#include "class_b/dhcp/pulsewire/CSystemEvent.h"

#include "class_a/standard/CStringMap.h"

namespace qel {

CSystemEvent::CSystemEvent(int32_t server, const CSystemMode& mode, bool fromHeartbeat)
    : CAppEvent(server, CAppEvent::eventModify(), eventClassName(), "0"), _mode(mode),
      _fromHeartbeat(fromHeartbeat) {}

CSystemEvent::~CSystemEvent() = default;

void CSystemEvent::toMap(CStringMap& map) const {
    CAppEvent::toMap(map);
    map.set("new_mode", _mode.text());
}

const std::string& CSystemEvent::eventClassName() {
    static const std::string name("system_mode");
    return name;
}

} // namespace qel
