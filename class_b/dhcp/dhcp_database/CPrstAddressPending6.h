// class_b/dhcp/dhcp_database/CPrstAddressPending6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseClientBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPending.h"

/// The DHCPv6 AddressPending, to a client's DUID, IAID and IA type.
class CPrstAddressPending6 : public CLeaseClientBinding<CPrstAddressPending, true> {
public:
    explicit CPrstAddressPending6(CPrstDHCPContext* context, bool persistent = true);
    CPrstAddressPending6(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstAddressPending6(const CPrstAddressPending6& other);
    ~CPrstAddressPending6() override;

    static const std::string& prstClassName();

    CIPrstPending* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstPending* _newInstance(bool persistent) override;

    CPrstAddressPending6& operator=(const CPrstAddressPending6& other) {
        if (&other != this)
            copyFrom(other);
        return *this;
    }
};
