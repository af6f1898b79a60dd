// class_b/dhcp/dhcp_database/CPrstNetworkPool4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool.h"

namespace qel {

/// The DHCPv4 network pool.
class CPrstNetworkPool4 : public CPrstNetworkPool {
public:
    explicit CPrstNetworkPool4(CPrstDHCPContext* context, bool persistent = true);
    CPrstNetworkPool4(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstNetworkPool4(const CPrstNetworkPool4& other);
    CPrstNetworkPool4& operator=(const CPrstNetworkPool4& other) = default;
    ~CPrstNetworkPool4() override;

    static const std::string& prstClassName();

    CIPrstPool* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstPool* _newInstance(bool persistent) override;
};

} // namespace qel
