// class_b/dhcp/dhcp_database/CPrstAddressPending6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseFamily.h"
#include "class_b/dhcp/dhcp_database/CLeaseTraits6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPending.h"

namespace qel {

/// The DHCPv6 AddressPending, to a client's DUID, IAID and IA type.
class CPrstAddressPending6 : public CLeaseFamily<CPrstAddressPending6, CAddressPending6Traits> {
public:
    using CLeaseFamily::CLeaseFamily;
    ~CPrstAddressPending6() override;
};

} // namespace qel
