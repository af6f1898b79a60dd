// class_b/dhcp/dhcp_database/CPrstAddressBinding.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"

#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstPoolNames.h"

namespace qel {

CPrstAddressBinding::CPrstAddressBinding(CPrstDHCPContext* context, const std::string& className,
                                         bool persistent)
    : CPrstBinding(context, className, tableOf(context), persistent) {}

CPrstAddressBinding::CPrstAddressBinding(CPrstDHCPContext* context, const qel::CPrstID& id,
                                         bool persistent)
    : CPrstBinding(context, id, tableOf(context), persistent) {}

CPrstAddressBinding::CPrstAddressBinding(const CPrstAddressBinding& other) : CPrstBinding(other) {}

CPrstAddressBinding::~CPrstAddressBinding() = default;

std::string CPrstAddressBinding::tableOf(const CPrstDHCPContext* context) {
    return "dhcp_abindings" + context->protocolFamily().text();
}

int32_t CPrstAddressBinding::poolOIDByName(const std::string& name) {
    return CPrstPoolNames::addressPoolOID(context(), name);
}

std::string CPrstAddressBinding::poolName(int32_t oid) {
    return CPrstPoolNames::addressPoolName(context(), oid);
}

const std::string& CPrstAddressBinding::prstClassName() {
    static const std::string name("CPrstAddressBinding");
    return name;
}

} // namespace qel
