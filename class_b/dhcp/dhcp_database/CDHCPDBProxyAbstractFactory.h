// class_b/dhcp/dhcp_database/CDHCPDBProxyAbstractFactory.h
#pragma once
#include "class_a/oodb_persistence/CPrstDefDBProxyAbstractFactory.h"

namespace qel {

class CPrstDHCPContext;

/// The proxy registry of a DHCP set-up: one DHCP proxy per described table, over the
/// session's DHCP context.
class CDHCPDBProxyAbstractFactory : public qel::CPrstDefDBProxyAbstractFactory {
public:
    CDHCPDBProxyAbstractFactory(const std::vector<qel::CPrstProxyArgs>& arguments,
                                int32_t deferredOpening, qel::CPrstDBSession* session);
    ~CDHCPDBProxyAbstractFactory() override;

    std::unique_ptr<qel::CPrstDBProxy> createProxy(const qel::CPrstProxyArgs& arguments) override;

private:
    CPrstDHCPContext* _dhcpContext;
};

} // namespace qel
