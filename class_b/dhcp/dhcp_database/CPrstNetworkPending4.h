// class_b/dhcp/dhcp_database/CPrstNetworkPending4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseFamily.h"
#include "class_b/dhcp/dhcp_database/CLeaseTraits4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending.h"

namespace qel {

/// The DHCPv4 network offer, a placeholder: no client identity, a prefix length fixed at 0,
/// nothing of its own in the text form or in statement arguments.
class CPrstNetworkPending4 : public CLeaseFamily<CPrstNetworkPending4, CNetworkPending4Traits> {
public:
    using CLeaseFamily::CLeaseFamily;
    ~CPrstNetworkPending4() override;
};

} // namespace qel
