// class_b/dhcp/dhcp_database/CPrstAddressPending4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseClientBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPending.h"

/// The DHCPv4 AddressPending, to a client identifier.
class CPrstAddressPending4 : public CLeaseClientBinding<CPrstAddressPending, false> {
public:
    explicit CPrstAddressPending4(CPrstDHCPContext* context, bool persistent = true);
    CPrstAddressPending4(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstAddressPending4(const CPrstAddressPending4& other);
    ~CPrstAddressPending4() override;

    static const std::string& prstClassName();

    CIPrstPending* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstPending* _newInstance(bool persistent) override;

    CPrstAddressPending4& operator=(const CPrstAddressPending4& other) {
        if (&other != this)
            copyFrom(other);
        return *this;
    }
};
