// class_b/dhcp/dhcp_database/CPrstNetworkBinding4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding.h"

/// The DHCPv4 network binding, a placeholder: no client identity, a prefix length fixed at 0,
/// nothing of its own in the text form or in statement arguments.
class CPrstNetworkBinding4 : public CPrstNetworkBinding {
public:
    explicit CPrstNetworkBinding4(CPrstDHCPContext* context, bool persistent = true);
    CPrstNetworkBinding4(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstNetworkBinding4(const CPrstNetworkBinding4& other);
    CPrstNetworkBinding4& operator=(const CPrstNetworkBinding4& other) = default;
    ~CPrstNetworkBinding4() override;

    static const std::string& prstClassName();

    CIPrstBinding* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstBinding* _newInstance(bool persistent) override;
    /// An empty DHCPv4 identifier.
    CBindingIdentifier* newIdentifier() const override;
    void _preDeserialize(const qel::CStringMap&) override {}
    void writeKeys(qel::CStringMap&) const override {}
    void setPrefixLen(uint32_t) override {}
    uint32_t prefixLen() const override { return _prefix; }

private:
    uint32_t _prefix = 0;
};
