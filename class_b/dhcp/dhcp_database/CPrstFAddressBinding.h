// class_b/dhcp/dhcp_database/CPrstFAddressBinding.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstFBinding.h"

namespace qel {

/// The failover state of a leased address, in "dhcp_afbindings" and the family digit;
/// its underlying binding is a address binding.
class CPrstFAddressBinding : public CPrstFBinding {
public:
    CPrstFAddressBinding(CPrstDHCPContext* context, const std::string& className, bool persistent);
    CPrstFAddressBinding(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstFAddressBinding(CPrstDHCPContext* context, const CFSessionID& session,
                         const qel::CIPAddress& address, const std::string& className,
                         bool persistent);
    CPrstFAddressBinding(const CPrstFAddressBinding&) = delete;
    ~CPrstFAddressBinding() override;

    static std::string tableOf(const CPrstDHCPContext* context);

    bool isNetworkBinding() const override { return false; }

protected:
    const std::string& _underlyingClass() const override;
};

} // namespace qel
