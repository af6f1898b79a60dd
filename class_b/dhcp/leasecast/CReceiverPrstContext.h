// class_b/dhcp/leasecast/CReceiverPrstContext.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

class CIDHCPContext;

/// The persistence context of a receiver's thread: a DHCP persistence context whose family and
/// services are those of the receiver's own DHCP context (not owned).
class CReceiverPrstContext : public CPrstDHCPContext {
public:
    explicit CReceiverPrstContext(CIDHCPContext* context);
    ~CReceiverPrstContext() override;

    CProtocolFamily family() const override;
    CIDHCPFamilyProvider* familyProvider() const override;

private:
    CIDHCPContext* _context;
};
