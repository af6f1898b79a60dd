// class_b/dhcp/pulsewire/CHeartbeatPrstContext.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

class CIDHCPContext;

/// The persistence context of a heartbeat task's thread: family and services are those of the
/// task's own DHCP context (not owned).
class CHeartbeatPrstContext : public CPrstDHCPContext {
public:
    explicit CHeartbeatPrstContext(CIDHCPContext* context);
    ~CHeartbeatPrstContext() override;

    CProtocolFamily family() const override;
    CIDHCPFamilyProvider* familyProvider() const override;

private:
    CIDHCPContext* _context;
};
