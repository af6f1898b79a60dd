// class_b/dhcp/dhcp_database/CPrstFNetworkBinding6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseFamily.h"
#include "class_b/dhcp/dhcp_database/CLeaseTraits6.h"
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding.h"

namespace qel {

/// The DHCPv6 FNetworkBinding, of a client's DUID, IAID and IA type.
class CPrstFNetworkBinding6 : public CLeaseFamily<CPrstFNetworkBinding6, CFNetworkBinding6Traits> {
public:
    using CLeaseFamily::CLeaseFamily;
    ~CPrstFNetworkBinding6() override;
};

} // namespace qel
