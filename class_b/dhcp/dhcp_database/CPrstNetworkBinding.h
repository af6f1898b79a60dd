// class_b/dhcp/dhcp_database/CPrstNetworkBinding.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstBinding.h"

namespace qel {

/// A delegated prefix, in "dhcp_nbindings" and the family digit, with its prefix length
/// ("prefix_len"); "source_pool" names a network pool.
class CPrstNetworkBinding : public CPrstBinding {
public:
    static constexpr bool hasPrefix = true;

    CPrstNetworkBinding(CPrstDHCPContext* context, const std::string& className, bool persistent);
    CPrstNetworkBinding(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstNetworkBinding(const CPrstNetworkBinding& other);
    CPrstNetworkBinding& operator=(const CPrstNetworkBinding& other) = default;
    ~CPrstNetworkBinding() override;

    /// "dhcp_nbindings" and the context's family digit.
    static std::string tableOf(const CPrstDHCPContext* context);
    /// The kind's name, under which the binding class of a family is also registered.
    static const std::string& prstClassName();

    bool isNetworkBinding() const override { return true; }
    void copyFrom(const CPrstBinding& other) override;
    /// Requires "prefix_len".
    void _preDeserialize(const qel::CStringMap& map) override;
    void writeKeys(qel::CStringMap& map) const override;
    int32_t poolOIDByName(const std::string& name) override;
    std::string poolName(int32_t oid) override;

    virtual void setPrefixLen(uint32_t length) { _prefixLen.value(length); }
    virtual uint32_t prefixLen() const { return _prefixLen.value(); }

private:
    qel::CPrstAttr<uint32_t> _prefixLen;
};

} // namespace qel
