// class_b/dhcp/dhcp_database/CPrstAddressPool4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstAddressPool.h"

namespace qel {

/// The DHCPv4 address pool: its prefix length comes from the text or the subnet-mask option, and
/// its options always hold one subnet mask and one lease time that match the pool.
class CPrstAddressPool4 : public CPrstAddressPool {
public:
    explicit CPrstAddressPool4(CPrstDHCPContext* context, bool persistent = true);
    CPrstAddressPool4(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstAddressPool4(const CPrstAddressPool4& other);
    CPrstAddressPool4& operator=(const CPrstAddressPool4& other) = default;
    ~CPrstAddressPool4() override;

    static const std::string& prstClassName();

    CIPrstPool* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstPool* _newInstance(bool persistent) override;
    void _setPrefixData(const qel::CStringMap& map) override;
    /// The lease-time option always says the valid lifetime.
    void _postSet(const qel::CStringMap& map) override;
};

} // namespace qel
