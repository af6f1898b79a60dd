// class_b/dhcp/dhcp_database/CPrstFAddressBinding.cpp
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

namespace qel {

CPrstFAddressBinding::CPrstFAddressBinding(CPrstDHCPContext* context, const std::string& className,
                                           bool persistent)
    : CPrstFBinding(context, className, tableOf(context), persistent) {}

CPrstFAddressBinding::CPrstFAddressBinding(CPrstDHCPContext* context, const qel::CPrstID& id,
                                           bool persistent)
    : CPrstFBinding(context, id, tableOf(context), persistent) {}

CPrstFAddressBinding::CPrstFAddressBinding(CPrstDHCPContext* context, const CFSessionID& session,
                                           const qel::CIPAddress& address,
                                           const std::string& className, bool persistent)
    : CPrstFBinding(context, session, address, className, tableOf(context), persistent) {
    _adoptUnderlying(address);
}

CPrstFAddressBinding::~CPrstFAddressBinding() = default;

std::string CPrstFAddressBinding::tableOf(const CPrstDHCPContext* context) {
    return "dhcp_afbindings" + context->protocolFamily().text();
}

const std::string& CPrstFAddressBinding::_underlyingClass() const {
    return CPrstAddressBinding::prstClassName();
}

} // namespace qel
