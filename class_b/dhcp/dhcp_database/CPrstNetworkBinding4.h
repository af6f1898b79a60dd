// class_b/dhcp/dhcp_database/CPrstNetworkBinding4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseFamily.h"
#include "class_b/dhcp/dhcp_database/CLeaseTraits4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding.h"

namespace qel {

/// The DHCPv4 network binding, a placeholder: no client identity, a prefix length fixed at 0,
/// nothing of its own in the text form or in statement arguments.
class CPrstNetworkBinding4 : public CLeaseFamily<CPrstNetworkBinding4, CNetworkBinding4Traits> {
public:
    using CLeaseFamily::CLeaseFamily;
    ~CPrstNetworkBinding4() override;
};

} // namespace qel
