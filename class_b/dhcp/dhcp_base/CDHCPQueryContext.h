// class_b/dhcp/dhcp_base/CDHCPQueryContext.h
#pragma once
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CProtocolFamily.h"

#include <cstdint>

namespace qel {

/// What the host tells the plug-ins' handlers about one received DHCP packet: its family, its
/// sender, the client key for load balancing and, for DHCPv6, this server's DUID.
class CDHCPQueryContext {
public:
    explicit CDHCPQueryContext(const CProtocolFamily& family) : _family(family) {}
    virtual ~CDHCPQueryContext() = default;

    const CProtocolFamily& family() const { return _family; }

    const CIPAddress& sourceAddress() const { return _source; }
    void setSource(const CIPAddress& address) { _source = address; }

    /// DHCPv4: option 61's data, else chaddr of hlen octets; DHCPv6: the client's DUID.
    const CHexStore& clientKey() const { return _clientKey; }
    CHexStore& clientKey() { return _clientKey; }

    const CHexStore& serverDuid() const { return _serverDuid; }
    CHexStore& serverDuid() { return _serverDuid; }

private:
    CProtocolFamily _family;
    CIPAddress _source{static_cast<int32_t>(CIPAddress::UNKNOWN)};
    CHexStore _clientKey;
    CHexStore _serverDuid;
};

} // namespace qel
