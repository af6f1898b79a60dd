// class_b/dhcp/dhcp_database/CPeerIndexEvent.cpp
#include "class_b/dhcp/dhcp_database/CPeerIndexEvent.h"

#include "class_a/standard/CStringMap.h"

namespace qel {

CPeerIndexEvent::CPeerIndexEvent(int32_t server, int32_t sourceObject,
                                 const qel::CIPAddress& address, int32_t newIndex)
    : qel::CAppEvent(server, qel::CAppEvent::eventModify(), eventClassName(), 0),
      _sourceObject(sourceObject), _address(address), _newIndex(newIndex) {}

CPeerIndexEvent::~CPeerIndexEvent() = default;

void CPeerIndexEvent::toMap(qel::CStringMap& map) const {
    qel::CAppEvent::toMap(map);
    map.setLong("new_index", _newIndex);
    // An address that is not set has no text form of its own.
    map.set("address", _address.isSet() ? _address.string() : std::string());
    map.setLong("source_object", _sourceObject);
}

const std::string& CPeerIndexEvent::eventClassName() {
    static const std::string name("peer_index");
    return name;
}

CPeerIndexEvent* CPeerIndexEvent::fromEvent(qel::CGeneralPtr<qel::CAppEvent> event) {
    return dynamic_cast<CPeerIndexEvent*>(event.get());
}

} // namespace qel
