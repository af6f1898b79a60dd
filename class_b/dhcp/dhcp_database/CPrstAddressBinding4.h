// class_b/dhcp/dhcp_database/CPrstAddressBinding4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseFamily.h"
#include "class_b/dhcp/dhcp_database/CLeaseTraits4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"

namespace qel {

/// The DHCPv4 AddressBinding, of a client identifier.
class CPrstAddressBinding4 : public CLeaseFamily<CPrstAddressBinding4, CAddressBinding4Traits> {
public:
    using CLeaseFamily::CLeaseFamily;
    ~CPrstAddressBinding4() override;
};

} // namespace qel
