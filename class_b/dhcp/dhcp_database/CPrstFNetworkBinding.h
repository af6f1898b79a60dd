// class_b/dhcp/dhcp_database/CPrstFNetworkBinding.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstFBinding.h"

namespace qel {

/// The failover state of a delegated prefix with its length, in "dhcp_nfbindings" and the family
/// digit; its underlying binding is a network binding.
class CPrstFNetworkBinding : public CPrstFBinding {
public:
    static constexpr bool hasPrefix = true;
    CPrstFNetworkBinding(CPrstDHCPContext* context, const std::string& className, bool persistent);
    CPrstFNetworkBinding(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstFNetworkBinding(CPrstDHCPContext* context, const CFSessionID& session,
                         const qel::CIPAddress& address, const std::string& className,
                         bool persistent);
    CPrstFNetworkBinding(const CPrstFNetworkBinding&) = delete;
    ~CPrstFNetworkBinding() override;

    static std::string tableOf(const CPrstDHCPContext* context);

    bool isNetworkBinding() const override { return true; }
    void copyFrom(const CPrstFBinding& other) override;
    /// Requires "prefix_len".
    void _preDeserialize(const qel::CStringMap& map) override;
    void writeKeys(qel::CStringMap& map) const override;
    virtual void setPrefixLen(uint32_t length) { _prefixLen.value(length); }
    virtual uint32_t prefixLen() const { return _prefixLen.value(); }

protected:
    const std::string& _underlyingClass() const override;

private:
    qel::CPrstAttr<uint32_t> _prefixLen;
};

} // namespace qel
