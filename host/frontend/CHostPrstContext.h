// host/frontend/CHostPrstContext.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

class CIDHCPContext;

namespace qel::host {

/// The persistence context of one front-end family's records: a DHCP persistence context
/// whose family and services are those of the family's own DHCP context (not owned).
class CHostPrstContext : public CPrstDHCPContext {
public:
    explicit CHostPrstContext(CIDHCPContext& context);
    ~CHostPrstContext() override;

    CProtocolFamily family() const override;
    CIDHCPFamilyProvider* familyProvider() const override;

private:
    CIDHCPContext& _context;
};

} // namespace qel::host
