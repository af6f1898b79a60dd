// class_b/dhcp/dhcp_database/CLeaseEvent.cpp
#include "class_b/dhcp/dhcp_database/CLeaseEvent.h"

#include "class_a/standard/CStringMap.h"

namespace qel {

CLeaseEvent::CLeaseEvent(int32_t server, const std::string& type, const std::string& eventClass,
                         const qel::CIPAddress& address, CBindingIdentifier* identifier,
                         const std::string& hostname, const int32_t& poolOid, int32_t instance)
    : qel::CAppEvent(server, type, eventClass, instance), _address(address),
      _identifier(identifier), _hostname(hostname), _poolOid(poolOid) {}

CLeaseEvent::~CLeaseEvent() = default;

CProtocolFamily CLeaseEvent::protocolFamily() const {
    switch (_address.family()) {
    case qel::CIPAddress::IPV4:
        return CProtocolFamily(4);
    case qel::CIPAddress::IPV6:
        return CProtocolFamily(6);
    default:
        return CProtocolFamily(0);
    }
}

void CLeaseEvent::toMap(qel::CStringMap& map) const {
    qel::CAppEvent::toMap(map);
    // An address that is not set has no text form of its own.
    map.set("address", _address.isSet() ? _address.string() : std::string());
    map.set("binding_id", _identifier != nullptr ? _identifier->string() : std::string());
    map.set("hostname", _hostname);
    map.set("pool_oid", std::to_string(_poolOid));
    map.set("proto_family", std::to_string(static_cast<unsigned>(protocolFamily().value())));
}

CLeaseEvent* CLeaseEvent::fromEvent(qel::CGeneralPtr<qel::CAppEvent> event) {
    return dynamic_cast<CLeaseEvent*>(event.get());
}

} // namespace qel
