// class_b/dhcp/dhcp_database/CLeaseEvent.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CProtocolFamily.h"
#include "class_b/dhcp/dhcp_database/CBindingIdentifier.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qel {

/// The system-bus event of a lease obtained, renewed, released, declined or expired: the
/// address, the client's binding identifier (owned), its host name and the lease's pool.
class CLeaseEvent : public qel::CAppEvent {
public:
    /// Adopts the identifier.
    CLeaseEvent(int32_t server, const std::string& type, const std::string& eventClass,
                const qel::CIPAddress& address, CBindingIdentifier* identifier,
                const std::string& hostname, const int32_t& poolOid, int32_t instance);
    ~CLeaseEvent() override;

    /// The CAppEvent keys, then "address", "binding_id", "hostname", "pool_oid" and
    /// "proto_family".
    void toMap(qel::CStringMap& map) const override;
    /// 4, 6, or 0 for an address without a family.
    CProtocolFamily protocolFamily() const;

    const qel::CIPAddress& address() const { return _address; }
    /// Null when the event was made without one.
    const CBindingIdentifier* identifier() const { return _identifier.get(); }
    const std::string& hostname() const { return _hostname; }
    int32_t poolOid() const { return _poolOid; }

    /// The event as a lease event; null for any other kind.
    static CLeaseEvent* fromEvent(qel::CGeneralPtr<qel::CAppEvent> event);

    static std::string obtain() { return "obtain"; }
    static std::string renew() { return "renew"; }
    static std::string release() { return "release"; }
    static std::string decline() { return "decline"; }
    static std::string expire() { return "expire"; }
    static std::string addressLease() { return "address_lease"; }
    static std::string networkLease() { return "network_lease"; }

private:
    qel::CIPAddress _address;
    std::unique_ptr<CBindingIdentifier> _identifier;
    std::string _hostname;
    int32_t _poolOid;
};

} // namespace qel
