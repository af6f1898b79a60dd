// class_b/dhcp/dhcp_database/CPrstFNetworkBinding6.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseClientBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding.h"

/// The DHCPv6 FNetworkBinding, of a client's DUID, IAID and IA type.
class CPrstFNetworkBinding6 : public CLeaseClientBinding<CPrstFNetworkBinding, true> {
public:
    explicit CPrstFNetworkBinding6(CPrstDHCPContext* context, bool persistent = true);
    CPrstFNetworkBinding6(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    /// For a session and an address, adopting the binding there.
    CPrstFNetworkBinding6(CPrstDHCPContext* context, const CFSessionID& session,
                          const qel::CIPAddress& address, bool persistent = true);
    /// The same, then set from the text; the state starts now.
    CPrstFNetworkBinding6(CPrstDHCPContext* context, const CFSessionID& session,
                          const qel::CIPAddress& address, const std::string& text,
                          bool persistent = true);
    CPrstFNetworkBinding6(const CPrstFNetworkBinding6&) = delete;
    ~CPrstFNetworkBinding6() override;

    static const std::string& prstClassName();

    CIPrstFBinding* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstFBinding* _newInstance(bool persistent) override;
};
