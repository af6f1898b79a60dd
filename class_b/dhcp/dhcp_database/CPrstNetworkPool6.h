// class_b/dhcp/dhcp_database/CPrstNetworkPool6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool.h"

namespace qel {

/// The DHCPv6 prefix-delegation pool.
class CPrstNetworkPool6 : public CPrstNetworkPool {
public:
    explicit CPrstNetworkPool6(CPrstDHCPContext* context, bool persistent = true);
    CPrstNetworkPool6(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstNetworkPool6(const CPrstNetworkPool6& other);
    CPrstNetworkPool6& operator=(const CPrstNetworkPool6& other) = default;
    ~CPrstNetworkPool6() override;

    static const std::string& prstClassName();

    CIPrstPool* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstPool* _newInstance(bool persistent) override;
};

} // namespace qel
