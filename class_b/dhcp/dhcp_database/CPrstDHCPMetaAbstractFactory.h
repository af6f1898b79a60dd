// class_b/dhcp/dhcp_database/CPrstDHCPMetaAbstractFactory.h
#pragma once
#include "class_a/prst_generic/CGenericMetaAbstractFactory.h"

namespace qel {

class CPrstDHCPContext;

/// The meta factory of one thread's DHCP set-up: it makes the DHCP controller (recorded in
/// the context), DHCP sessions and the registry of the context's protocol family.
class CPrstDHCPMetaAbstractFactory : public qel::CGenericMetaAbstractFactory {
public:
    CPrstDHCPMetaAbstractFactory(CMasterController* master, CPrstDHCPContext* context);
    ~CPrstDHCPMetaAbstractFactory() override;

    /// A CPrstDHCPDBSession on the database path, kind 6 and prepare mode 512.
    std::unique_ptr<qel::CPrstDBSession> createSession(qel::CPrstDBSession* source = nullptr) override;
    CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

protected:
    /// The DHCPv4 or DHCPv6 registry; another family throws.
    std::unique_ptr<qel::CPrstAbstractFactory>
    _makeAbstractFactory(const std::vector<qel::CPrstProxyArgs>& arguments,
                         const ClassNames& classes, int32_t deferredOpening,
                         qel::CPrstDBSession* root) override;

private:
    CPrstDHCPContext* _dhcpContext;
};

} // namespace qel
