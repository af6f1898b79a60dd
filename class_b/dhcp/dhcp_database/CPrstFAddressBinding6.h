// class_b/dhcp/dhcp_database/CPrstFAddressBinding6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseFamily.h"
#include "class_b/dhcp/dhcp_database/CLeaseTraits6.h"
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding.h"

namespace qel {

/// The DHCPv6 FAddressBinding, of a client's DUID, IAID and IA type.
class CPrstFAddressBinding6 : public CLeaseFamily<CPrstFAddressBinding6, CFAddressBinding6Traits> {
public:
    using CLeaseFamily::CLeaseFamily;
    ~CPrstFAddressBinding6() override;
};

} // namespace qel
