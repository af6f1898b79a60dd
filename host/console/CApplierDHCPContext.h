// host/console/CApplierDHCPContext.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "host/dhcp/CHostDHCPContext.h"

class CMasterController;

namespace qel::host {

/// The persistence context of a console applier's session: a DHCP persistence context of one
/// family whose services come from a host DHCP context of its own, made from the family's
/// definition files ("options.specfile", "vendors.specfile").
class CApplierDHCPContext : public CPrstDHCPContext {
public:
    CApplierDHCPContext(CMasterController* controller, int family);
    ~CApplierDHCPContext() override;

    CProtocolFamily family() const override;
    CIDHCPFamilyProvider* familyProvider() const override;

private:
    CHostDHCPContext _host;
};

} // namespace qel::host
