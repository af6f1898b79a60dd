// class_b/dhcp/dhcp_database/CPrstAddressBinding4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseClientBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"

/// The DHCPv4 AddressBinding, of a client identifier.
class CPrstAddressBinding4 : public CLeaseClientBinding<CPrstAddressBinding, false> {
public:
    explicit CPrstAddressBinding4(CPrstDHCPContext* context, bool persistent = true);
    CPrstAddressBinding4(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstAddressBinding4(const CPrstAddressBinding4& other);
    ~CPrstAddressBinding4() override;

    static const std::string& prstClassName();

    CIPrstBinding* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstBinding* _newInstance(bool persistent) override;

    CPrstAddressBinding4& operator=(const CPrstAddressBinding4& other) {
        if (&other != this)
            copyFrom(other);
        return *this;
    }
};
