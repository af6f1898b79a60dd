// class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseClientBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding.h"

/// The DHCPv6 NetworkBinding, of a client's DUID, IAID and IA type.
class CPrstNetworkBinding6 : public CLeaseClientBinding<CPrstNetworkBinding, true> {
public:
    explicit CPrstNetworkBinding6(CPrstDHCPContext* context, bool persistent = true);
    CPrstNetworkBinding6(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstNetworkBinding6(const CPrstNetworkBinding6& other);
    ~CPrstNetworkBinding6() override;

    static const std::string& prstClassName();

    CIPrstBinding* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstBinding* _newInstance(bool persistent) override;

    CPrstNetworkBinding6& operator=(const CPrstNetworkBinding6& other) {
        if (&other != this)
            copyFrom(other);
        return *this;
    }
};
