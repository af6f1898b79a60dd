// class_b/dhcp/dhcp_database/CPrstAddressPending4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseFamily.h"
#include "class_b/dhcp/dhcp_database/CLeaseTraits4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPending.h"

namespace qel {

/// The DHCPv4 AddressPending, to a client identifier.
class CPrstAddressPending4 : public CLeaseFamily<CPrstAddressPending4, CAddressPending4Traits> {
public:
    using CLeaseFamily::CLeaseFamily;
    ~CPrstAddressPending4() override;
};

} // namespace qel
