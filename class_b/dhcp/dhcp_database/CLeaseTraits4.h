// class_b/dhcp/dhcp_database/CLeaseTraits4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseClientBinding.h"
#include "class_b/dhcp/dhcp_database/CLeasePlaceholder4.h"

namespace qel {

class CPrstAddressBinding;
class CPrstAddressPending;
class CPrstFAddressBinding;
class CPrstFNetworkBinding;
class CPrstNetworkBinding;
class CPrstNetworkPending;

// The traits of the DHCPv4 lease classes (CLeaseFamily): the record each completes, its class
// name, whether it is a failover kind and the texts a missing client key fails with; the network
// kinds are placeholders.

struct CAddressBinding4Traits {
    using Kind = CPrstAddressBinding;
    using Record = CLeaseClientBinding<CAddressBinding4Traits>;
    static constexpr bool dhcpv6 = false;
    static constexpr bool failover = false;
    static constexpr const char* className = "CPrstAddressBinding4";
    static constexpr const char* method = "CPrstAddressBinding4::_preDeserialize";
    static constexpr const char* missingReason = "Missing 'client_id' key.";
};

struct CAddressPending4Traits {
    using Kind = CPrstAddressPending;
    using Record = CLeaseClientBinding<CAddressPending4Traits>;
    static constexpr bool dhcpv6 = false;
    static constexpr bool failover = false;
    static constexpr const char* className = "CPrstAddressPending4";
    static constexpr const char* method = "CPrstAddressPending4::_set";
    static constexpr const char* missingReason = "Missing 'client_id' key.";
};

struct CFAddressBinding4Traits {
    using Kind = CPrstFAddressBinding;
    using Record = CLeaseClientBinding<CFAddressBinding4Traits>;
    static constexpr bool dhcpv6 = false;
    static constexpr bool failover = true;
    static constexpr const char* className = "CPrstFAddressBinding4";
    static constexpr const char* method = "CPrstFAddressBinding4::_preDeserialize";
    static constexpr const char* missingReason = "Missing 'client_id' key.";
};

struct CNetworkBinding4Traits {
    using Kind = CPrstNetworkBinding;
    using Record = CLeasePlaceholder4<CNetworkBinding4Traits>;
    static constexpr bool failover = false;
    static constexpr const char* className = "CPrstNetworkBinding4";
};

struct CNetworkPending4Traits {
    using Kind = CPrstNetworkPending;
    using Record = CLeasePlaceholder4<CNetworkPending4Traits>;
    static constexpr bool failover = false;
    static constexpr const char* className = "CPrstNetworkPending4";
};

struct CFNetworkBinding4Traits {
    using Kind = CPrstFNetworkBinding;
    using Record = CLeasePlaceholder4<CFNetworkBinding4Traits>;
    static constexpr bool failover = true;
    static constexpr const char* className = "CPrstFNetworkBinding4";
};

} // namespace qel
