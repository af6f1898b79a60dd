// class_b/dhcp/dhcp_database/CLeaseClientBinding.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseClientRecord.h"

/// A lease record kind (binding or pending offer) with its family's client columns, read at the
/// start of _set.
template <class BASE, bool DHCPV6>
class CLeaseClientBinding : public CLeaseClientRecord<BASE, DHCPV6> {
    using Record = CLeaseClientRecord<BASE, DHCPV6>;

public:
    using Record::Record;
    CLeaseClientBinding(const CLeaseClientBinding& other) = default;

    void _preDeserialize(const qel::CStringMap& map) override {
        if constexpr (BASE::hasPrefix)
            BASE::_preDeserialize(map);
        this->_readClient(map);
    }
};
