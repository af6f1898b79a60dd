// host/frontend/CHostPrstContext.cpp
#include "host/frontend/CHostPrstContext.h"

#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"

namespace qel::host {

// Builds a persistence context from the DHCP context's controller and name, then answers family
// and provider calls by forwarding them to that context, which must outlive this object.
CHostPrstContext::CHostPrstContext(CIDHCPContext& context)
    : CPrstDHCPContext(context.masterController(), context.name()), _context(context) {}

CHostPrstContext::~CHostPrstContext() = default;

CProtocolFamily CHostPrstContext::family() const {
    return _context.protocolFamily();
}

CIDHCPFamilyProvider* CHostPrstContext::familyProvider() const {
    return _context.familyProvider();
}

} // namespace qel::host
