// class_b/dhcp/dhcp_database/CPrstFAddressBinding4.h
#pragma once
#include "class_b/dhcp/dhcp_database/CLeaseClientBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding.h"

/// The DHCPv4 FAddressBinding, of a client identifier.
class CPrstFAddressBinding4 : public CLeaseClientBinding<CPrstFAddressBinding, false> {
public:
    explicit CPrstFAddressBinding4(CPrstDHCPContext* context, bool persistent = true);
    CPrstFAddressBinding4(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    /// For a session and an address, adopting the binding there.
    CPrstFAddressBinding4(CPrstDHCPContext* context, const CFSessionID& session,
                          const qel::CIPAddress& address, bool persistent = true);
    /// The same, then set from the text; the state starts now.
    CPrstFAddressBinding4(CPrstDHCPContext* context, const CFSessionID& session,
                          const qel::CIPAddress& address, const std::string& text,
                          bool persistent = true);
    CPrstFAddressBinding4(const CPrstFAddressBinding4&) = delete;
    ~CPrstFAddressBinding4() override;

    static const std::string& prstClassName();

    CIPrstFBinding* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CIPrstFBinding* _newInstance(bool persistent) override;
};
