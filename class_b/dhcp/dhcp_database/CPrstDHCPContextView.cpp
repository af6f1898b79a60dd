// class_b/dhcp/dhcp_database/CPrstDHCPContextView.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPContextView.h"

#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"

namespace qel {

// Presents an existing DHCP context as a persistence context. Controller and name are read once,
// here, while family and provider are asked of the wrapped context on each call. The argument must
// not be null, since it is dereferenced at once.
CPrstDHCPContextView::CPrstDHCPContextView(CIDHCPContext* context)
    : CPrstDHCPContext(context->masterController(), context->name()), _context(context) {}

CPrstDHCPContextView::~CPrstDHCPContextView() = default;

CProtocolFamily CPrstDHCPContextView::family() const {
    return _context->protocolFamily();
}

CIDHCPFamilyProvider* CPrstDHCPContextView::familyProvider() const {
    return _context->familyProvider();
}

} // namespace qel
