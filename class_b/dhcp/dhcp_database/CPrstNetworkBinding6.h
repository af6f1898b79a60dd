// class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseFamily.h"
#include "class_b/dhcp/dhcp_database/CLeaseTraits6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding.h"

namespace qel {

/// The DHCPv6 NetworkBinding, of a client's DUID, IAID and IA type.
class CPrstNetworkBinding6 : public CLeaseFamily<CPrstNetworkBinding6, CNetworkBinding6Traits> {
public:
    using CLeaseFamily::CLeaseFamily;
    ~CPrstNetworkBinding6() override;
};

} // namespace qel
