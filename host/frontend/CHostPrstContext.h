// host/frontend/CHostPrstContext.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstDHCPContextView.h"

namespace qel {
class CIDHCPContext;
} // namespace qel

namespace qel::host {

/// The persistence context of one front-end family's records: a DHCP persistence context
/// whose family and services are those of the family's own DHCP context (not owned).
class CHostPrstContext : public CPrstDHCPContextView {
public:
    explicit CHostPrstContext(CIDHCPContext& context) : CPrstDHCPContextView(&context) {}
};

} // namespace qel::host
