// class_b/dhcp/dhcp_database/CPrstFAddressBinding6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseClientBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding.h"

/// The DHCPv6 FAddressBinding, of a client's DUID, IAID and IA type.
class CPrstFAddressBinding6 : public CLeaseClientBinding<CPrstFAddressBinding, true> {
public:
    explicit CPrstFAddressBinding6(CPrstDHCPContext* context, bool persistent = true);
    CPrstFAddressBinding6(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    /// For a session and an address, adopting the binding there.
    CPrstFAddressBinding6(CPrstDHCPContext* context, const CFSessionID& session,
                          const qel::CIPAddress& address, bool persistent = true);
    /// The same, then set from the text; the state starts now.
    CPrstFAddressBinding6(CPrstDHCPContext* context, const CFSessionID& session,
                          const qel::CIPAddress& address, const std::string& text,
                          bool persistent = true);
    CPrstFAddressBinding6(const CPrstFAddressBinding6&) = delete;
    ~CPrstFAddressBinding6() override;

    static const std::string& prstClassName();

    CIPrstFBinding* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstFBinding* _newInstance(bool persistent) override;
};
