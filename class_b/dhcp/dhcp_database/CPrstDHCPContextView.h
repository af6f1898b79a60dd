// class_b/dhcp/dhcp_database/CPrstDHCPContextView.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

namespace qel {

class CIDHCPContext;

/// The persistence context of a task's thread: a DHCP persistence context named after the
/// task's own DHCP context (not owned), whose family and services it answers.
class CPrstDHCPContextView : public CPrstDHCPContext {
public:
    explicit CPrstDHCPContextView(CIDHCPContext* context);
    ~CPrstDHCPContextView() override;

    CProtocolFamily family() const override;
    CIDHCPFamilyProvider* familyProvider() const override;

private:
    CIDHCPContext* _context;
};

} // namespace qel
