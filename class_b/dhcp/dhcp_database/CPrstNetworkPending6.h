// class_b/dhcp/dhcp_database/CPrstNetworkPending6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseFamily.h"
#include "class_b/dhcp/dhcp_database/CLeaseTraits6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending.h"

namespace qel {

/// The DHCPv6 NetworkPending, to a client's DUID, IAID and IA type.
class CPrstNetworkPending6 : public CLeaseFamily<CPrstNetworkPending6, CNetworkPending6Traits> {
public:
    using CLeaseFamily::CLeaseFamily;
    ~CPrstNetworkPending6() override;
};

} // namespace qel
