// class_b/dhcp/dhcp_database/CPrstAddressPool6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstAddressPool.h"

namespace qel {

/// The DHCPv6 address pool: its prefix is the network of its first address.
class CPrstAddressPool6 : public CPrstAddressPool {
public:
    explicit CPrstAddressPool6(CPrstDHCPContext* context, bool persistent = true);
    CPrstAddressPool6(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstAddressPool6(const CPrstAddressPool6& other);
    CPrstAddressPool6& operator=(const CPrstAddressPool6& other) = default;
    ~CPrstAddressPool6() override;

    static const std::string& prstClassName();

    CIPrstPool* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstPool* _newInstance(bool persistent) override;
    void _setPrefixData(const qel::CStringMap& map) override;
};

} // namespace qel
