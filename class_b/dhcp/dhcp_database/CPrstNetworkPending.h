// class_b/dhcp/dhcp_database/CPrstNetworkPending.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstPending.h"

namespace qel {

/// An offered prefix with its length, in "dhcp_npendings" and the family digit.
class CPrstNetworkPending : public CPrstPending {
public:
    static constexpr bool hasPrefix = true;

    CPrstNetworkPending(CPrstDHCPContext* context, const std::string& className, bool persistent);
    CPrstNetworkPending(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstNetworkPending(const CPrstNetworkPending& other);
    CPrstNetworkPending& operator=(const CPrstNetworkPending& other) = default;
    ~CPrstNetworkPending() override;

    static std::string tableOf(const CPrstDHCPContext* context);

    void copyFrom(const CPrstPending& other) override;
    void writeKeys(qel::CStringMap& map) const override;
    /// "prefix_len" when the text gives it.
    void _preDeserialize(const qel::CStringMap& map) override;
    virtual void setPrefixLen(uint32_t length) { _prefixLen.value(length); }
    virtual uint32_t prefixLen() const { return _prefixLen.value(); }

private:
    qel::CPrstAttr<uint32_t> _prefixLen;
};

} // namespace qel
