// class_b/dhcp/dhcp_database/CPrstNetworkPending4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending.h"

/// The DHCPv4 network offer, a placeholder: no client identity, a prefix length fixed at 0,
/// nothing of its own in the text form or in statement arguments.
class CPrstNetworkPending4 : public CPrstNetworkPending {
public:
    explicit CPrstNetworkPending4(CPrstDHCPContext* context, bool persistent = true);
    CPrstNetworkPending4(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstNetworkPending4(const CPrstNetworkPending4& other);
    CPrstNetworkPending4& operator=(const CPrstNetworkPending4& other) = default;
    ~CPrstNetworkPending4() override;

    static const std::string& prstClassName();

    CIPrstPending* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstPending* _newInstance(bool persistent) override;
    CBindingIdentifier* newIdentifier() const override;
    void _preDeserialize(const qel::CStringMap&) override {}
    void writeKeys(qel::CStringMap&) const override {}
    void setPrefixLen(uint32_t) override {}
    uint32_t prefixLen() const override { return _prefix; }

private:
    uint32_t _prefix = 0;
};
