// class_b/dhcp/dhcp_database/CPrstAddressPool.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstPool.h"

namespace qel {

/// A pool of single addresses, in "dhcp_apools" and the family digit; its sub-prefix length
/// is the address length.
class CPrstAddressPool : public CPrstPool {
public:
    CPrstAddressPool(CPrstDHCPContext* context, const std::string& className, bool persistent);
    CPrstAddressPool(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstAddressPool(const CPrstAddressPool& other);
    CPrstAddressPool& operator=(const CPrstAddressPool& other) = default;
    ~CPrstAddressPool() override;

    static std::string tableOf(const CPrstDHCPContext* context);
    static const std::string& pcsnDomRelay(const CPrstDHCPContext* context);
    // What the object-id translation asks of the class.
    static const std::string& prstClassName();
    static const std::string& objectTypeName();

    int32_t kind() const override { return 0; }
    /// Only the fixed length is accepted.
    void subPrefixLen(uint32_t length) override;
    uint32_t subPrefixLen() const override;
    const std::string& _relayStatement() const override { return pcsnDomRelay(dhcpContext()); }
    void _postSet(const qel::CStringMap&) override {}
    void writeKeys(qel::CStringMap&) const override {}
    ObjectListPtr selectByOID(int32_t oid, int32_t mode) {
        return CFirstClassObject<CIPrstPool>::selectByOID(oid, mode);
    }
};

} // namespace qel
