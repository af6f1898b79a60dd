// class_b/dhcp/leasecast/CReceiverPrstContext.cpp
#include "class_b/dhcp/leasecast/CReceiverPrstContext.h"

#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"

// The base takes its controller and name from the given context, so it must not be null. It must
// also outlive this object, as both overrides read through it on each call.
CReceiverPrstContext::CReceiverPrstContext(CIDHCPContext* context)
    : CPrstDHCPContext(context->masterController(), context->name()), _context(context) {}

CReceiverPrstContext::~CReceiverPrstContext() = default;

CProtocolFamily CReceiverPrstContext::family() const {
    return _context->protocolFamily();
}

CIDHCPFamilyProvider* CReceiverPrstContext::familyProvider() const {
    return _context->familyProvider();
}
