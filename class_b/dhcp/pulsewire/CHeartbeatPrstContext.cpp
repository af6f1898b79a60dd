// class_b/dhcp/pulsewire/CHeartbeatPrstContext.cpp
#include "class_b/dhcp/pulsewire/CHeartbeatPrstContext.h"

#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"

CHeartbeatPrstContext::CHeartbeatPrstContext(CIDHCPContext* context)
    : CPrstDHCPContext(context->masterController(), context->name()), _context(context) {}

CHeartbeatPrstContext::~CHeartbeatPrstContext() = default;

CProtocolFamily CHeartbeatPrstContext::family() const {
    return _context->protocolFamily();
}

CIDHCPFamilyProvider* CHeartbeatPrstContext::familyProvider() const {
    return _context->familyProvider();
}
