// class_b/dhcp/dhcp_database/CPrstFNetworkBinding4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseFamily.h"
#include "class_b/dhcp/dhcp_database/CLeaseTraits4.h"
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding.h"

namespace qel {

/// The DHCPv4 failover network binding, a placeholder: no client identity, a prefix length
/// fixed at 0, nothing of its own in the text form or in statement arguments.
class CPrstFNetworkBinding4 : public CLeaseFamily<CPrstFNetworkBinding4, CFNetworkBinding4Traits> {
public:
    using CLeaseFamily::CLeaseFamily;
    ~CPrstFNetworkBinding4() override;
};

} // namespace qel
