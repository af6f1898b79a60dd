// class_b/dhcp/dhcp_database/CDHCPDBProxy.h
#pragma once
#include "class_a/prst_generic/CGenericDBProxy.h"

namespace qel {

class CPrstDHCPContext;

/// The proxy of one DHCP table: the generic proxy over the DHCP context's persistence part.
class CDHCPDBProxy : public qel::CGenericDBProxy {
public:
    CDHCPDBProxy(const std::string& name, const qel::CDBTypeStringMap& columnTypes,
                 int32_t deferredOpening, qel::CPrstDBSession* session, CPrstDHCPContext* context);
    ~CDHCPDBProxy() override;

    CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

private:
    CPrstDHCPContext* _dhcpContext;
};

} // namespace qel
