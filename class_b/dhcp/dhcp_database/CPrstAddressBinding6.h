// class_b/dhcp/dhcp_database/CPrstAddressBinding6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseFamily.h"
#include "class_b/dhcp/dhcp_database/CLeaseTraits6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"

namespace qel {

/// The DHCPv6 AddressBinding, of a client's DUID, IAID and IA type.
class CPrstAddressBinding6 : public CLeaseFamily<CPrstAddressBinding6, CAddressBinding6Traits> {
public:
    using CLeaseFamily::CLeaseFamily;
    ~CPrstAddressBinding6() override;
};

} // namespace qel
