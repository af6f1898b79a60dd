// class_b/dhcp/dhcp_database/CPrstFAddressBinding4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseFamily.h"
#include "class_b/dhcp/dhcp_database/CLeaseTraits4.h"
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding.h"

namespace qel {

/// The DHCPv4 FAddressBinding, of a client identifier.
class CPrstFAddressBinding4 : public CLeaseFamily<CPrstFAddressBinding4, CFAddressBinding4Traits> {
public:
    using CLeaseFamily::CLeaseFamily;
    ~CPrstFAddressBinding4() override;
};

} // namespace qel
