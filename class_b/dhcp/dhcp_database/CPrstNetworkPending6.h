// class_b/dhcp/dhcp_database/CPrstNetworkPending6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseClientBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending.h"

/// The DHCPv6 NetworkPending, to a client's DUID, IAID and IA type.
class CPrstNetworkPending6 : public CLeaseClientBinding<CPrstNetworkPending, true> {
public:
    explicit CPrstNetworkPending6(CPrstDHCPContext* context, bool persistent = true);
    CPrstNetworkPending6(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstNetworkPending6(const CPrstNetworkPending6& other);
    ~CPrstNetworkPending6() override;

    static const std::string& prstClassName();

    CIPrstPending* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstPending* _newInstance(bool persistent) override;

    CPrstNetworkPending6& operator=(const CPrstNetworkPending6& other) {
        if (&other != this)
            copyFrom(other);
        return *this;
    }
};
