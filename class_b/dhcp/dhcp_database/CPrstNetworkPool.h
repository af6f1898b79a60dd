// class_b/dhcp/dhcp_database/CPrstNetworkPool.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstPool.h"

namespace qel {

/// A pool of delegated prefixes of SUB_PREFIX_LEN bits, in "dhcp_npools" and the family
/// digit.
class CPrstNetworkPool : public CPrstPool {
public:
    CPrstNetworkPool(CPrstDHCPContext* context, const std::string& className, bool persistent);
    CPrstNetworkPool(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstNetworkPool(const CPrstNetworkPool& other);
    CPrstNetworkPool& operator=(const CPrstNetworkPool& other) = default;
    ~CPrstNetworkPool() override;

    static std::string tableOf(const CPrstDHCPContext* context);
    static const std::string& pcsnDomRelay(const CPrstDHCPContext* context);
    static const std::string& prstClassName();
    static const std::string& objectTypeName();

    int32_t kind() const override { return 1; }
    void subPrefixLen(uint32_t length) override { _subPrefixLen.value(length); }
    uint32_t subPrefixLen() const override { return _subPrefixLen.value(); }
    const std::string& _relayStatement() const override { return pcsnDomRelay(dhcpContext()); }
    void copyFrom(const CPrstPool& other) override;
    /// Requires "sub_prefix_len".
    void _preDeserialize(const qel::CStringMap& map) override;
    void _postSet(const qel::CStringMap&) override {}
    void writeKeys(qel::CStringMap& map) const override;
    /// Requires "prefix_len" and "prefix"; the prefix is stored as given.
    void _setPrefixData(const qel::CStringMap& map) override;
    ObjectListPtr selectByOID(int32_t oid, int32_t mode) {
        return CFirstClassObject<CIPrstPool>::selectByOID(oid, mode);
    }

private:
    qel::CPrstAttr<uint32_t> _subPrefixLen;
};

} // namespace qel
