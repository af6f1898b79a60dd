// class_b/dhcp/dhcp_database/CPrstAddressPending.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressPending.h"

#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

namespace qel {

CPrstAddressPending::CPrstAddressPending(CPrstDHCPContext* context, const std::string& className,
                                         bool persistent)
    : CPrstPending(context, className, tableOf(context), persistent) {}

CPrstAddressPending::CPrstAddressPending(CPrstDHCPContext* context, const qel::CPrstID& id,
                                         bool persistent)
    : CPrstPending(context, id, tableOf(context), persistent) {}

CPrstAddressPending::CPrstAddressPending(const CPrstAddressPending& other) : CPrstPending(other) {}

CPrstAddressPending::~CPrstAddressPending() = default;

std::string CPrstAddressPending::tableOf(const CPrstDHCPContext* context) {
    return "dhcp_apendings" + context->protocolFamily().text();
}

} // namespace qel
