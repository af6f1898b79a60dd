// class_b/dhcp/dhcp_database/CPrstAddressBinding6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseClientBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"

/// The DHCPv6 AddressBinding, of a client's DUID, IAID and IA type.
class CPrstAddressBinding6 : public CLeaseClientBinding<CPrstAddressBinding, true> {
public:
    explicit CPrstAddressBinding6(CPrstDHCPContext* context, bool persistent = true);
    CPrstAddressBinding6(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstAddressBinding6(const CPrstAddressBinding6& other);
    ~CPrstAddressBinding6() override;

    static const std::string& prstClassName();

    CIPrstBinding* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstBinding* _newInstance(bool persistent) override;

    CPrstAddressBinding6& operator=(const CPrstAddressBinding6& other) {
        if (&other != this)
            copyFrom(other);
        return *this;
    }
};
