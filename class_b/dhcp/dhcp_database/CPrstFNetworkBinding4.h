// class_b/dhcp/dhcp_database/CPrstFNetworkBinding4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding.h"

/// The DHCPv4 failover network binding, a placeholder: no client identity, a prefix length
/// fixed at 0, nothing of its own in the text form or in statement arguments.
class CPrstFNetworkBinding4 : public CPrstFNetworkBinding {
public:
    explicit CPrstFNetworkBinding4(CPrstDHCPContext* context, bool persistent = true);
    CPrstFNetworkBinding4(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstFNetworkBinding4(const CPrstFNetworkBinding4&) = delete;
    ~CPrstFNetworkBinding4() override;

    static const std::string& prstClassName();

    CIPrstFBinding* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstFBinding* _newInstance(bool persistent) override;
    CBindingIdentifier* newIdentifier() const override;
    void _preDeserialize(const qel::CStringMap&) override {}
    void writeKeys(qel::CStringMap&) const override {}
    void setPrefixLen(uint32_t) override {}
    uint32_t prefixLen() const override { return _prefix; }

private:
    uint32_t _prefix = 0;
};
