// class_b/dhcp/dhcp_database/CPrstAddressBinding.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstBinding.h"

namespace qel {

/// A lease of one address, in "dhcp_abindings" and the family digit; "source_pool" names an
/// address pool.
class CPrstAddressBinding : public CPrstBinding {
public:
    CPrstAddressBinding(CPrstDHCPContext* context, const std::string& className, bool persistent);
    CPrstAddressBinding(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstAddressBinding(const CPrstAddressBinding& other);
    ~CPrstAddressBinding() override;

    /// "dhcp_abindings" and the context's family digit.
    static std::string tableOf(const CPrstDHCPContext* context);
    /// The kind's name, under which the binding class of a family is also registered.
    static const std::string& prstClassName();

    bool isNetworkBinding() const override { return false; }
    int32_t poolOIDByName(const std::string& name) override;
    std::string poolName(int32_t oid) override;
};

} // namespace qel
