// class_b/dhcp/dhcp_database/CLeaseTraits6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseClientBinding.h"

namespace qel {

class CPrstAddressBinding;
class CPrstAddressPending;
class CPrstFAddressBinding;
class CPrstFNetworkBinding;
class CPrstNetworkBinding;
class CPrstNetworkPending;

// The traits of the DHCPv6 lease classes (CLeaseFamily): the record each completes, its class
// name, whether it is a failover kind and the texts a missing client key fails with.

struct CAddressBinding6Traits {
    using Kind = CPrstAddressBinding;
    using Record = CLeaseClientBinding<CAddressBinding6Traits>;
    static constexpr bool dhcpv6 = true;
    static constexpr bool failover = false;
    static constexpr const char* className = "CPrstAddressBinding6";
    static constexpr const char* method = "CPrstAddressBinding6::_setAttr";
    static constexpr const char* missingReason = "Missing 'client_id' key.";
};

struct CAddressPending6Traits {
    using Kind = CPrstAddressPending;
    using Record = CLeaseClientBinding<CAddressPending6Traits>;
    static constexpr bool dhcpv6 = true;
    static constexpr bool failover = false;
    static constexpr const char* className = "CPrstAddressPending6";
    static constexpr const char* method = "CPrstAddressPending6::_set";
    static constexpr const char* missingReason = "Missing 'client_id' key.";
};

struct CFAddressBinding6Traits {
    using Kind = CPrstFAddressBinding;
    using Record = CLeaseClientBinding<CFAddressBinding6Traits>;
    static constexpr bool dhcpv6 = true;
    static constexpr bool failover = true;
    static constexpr const char* className = "CPrstFAddressBinding6";
    static constexpr const char* method = "CPrstFAddressBinding6::_setAttr";
    static constexpr const char* missingReason = "Missing 'duid' key.";
};

struct CNetworkBinding6Traits {
    using Kind = CPrstNetworkBinding;
    using Record = CLeaseClientBinding<CNetworkBinding6Traits>;
    static constexpr bool dhcpv6 = true;
    static constexpr bool failover = false;
    static constexpr const char* className = "CPrstNetworkBinding6";
    static constexpr const char* method = "CPrstNetworkBinding6::_preDeserialize";
    static constexpr const char* missingReason = "Missing 'duid' key.";
};

struct CNetworkPending6Traits {
    using Kind = CPrstNetworkPending;
    using Record = CLeaseClientBinding<CNetworkPending6Traits>;
    static constexpr bool dhcpv6 = true;
    static constexpr bool failover = false;
    static constexpr const char* className = "CPrstNetworkPending6";
    static constexpr const char* method = "CPrstNetworkPending6::_set";
    static constexpr const char* missingReason = "Missing 'client_id' key.";
};

struct CFNetworkBinding6Traits {
    using Kind = CPrstFNetworkBinding;
    using Record = CLeaseClientBinding<CFNetworkBinding6Traits>;
    static constexpr bool dhcpv6 = true;
    static constexpr bool failover = true;
    static constexpr const char* className = "CPrstFNetworkBinding6";
    static constexpr const char* method = "CPrstFNetworkBinding6::_setAttr";
    static constexpr const char* missingReason = "Missing 'duid' key.";
};

} // namespace qel
