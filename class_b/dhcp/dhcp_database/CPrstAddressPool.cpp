// class_b/dhcp/dhcp_database/CPrstAddressPool.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressPool.h"

#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

namespace qel {

CPrstAddressPool::CPrstAddressPool(CPrstDHCPContext* context, const std::string& className,
                                   bool persistent)
    : CPrstPool(context, className, tableOf(context), persistent) {}

CPrstAddressPool::CPrstAddressPool(CPrstDHCPContext* context, const qel::CPrstID& id,
                                   bool persistent)
    : CPrstPool(context, id, tableOf(context), persistent) {}

CPrstAddressPool::CPrstAddressPool(const CPrstAddressPool& other) : CPrstPool(other) {}

CPrstAddressPool::~CPrstAddressPool() = default;

std::string CPrstAddressPool::tableOf(const CPrstDHCPContext* context) {
    return "dhcp_apools" + context->protocolFamily().text();
}

const std::string& CPrstAddressPool::prstClassName() {
    static const std::string name("CPrstAddressPool");
    return name;
}

const std::string& CPrstAddressPool::objectTypeName() {
    static const std::string name("address_pool");
    return name;
}

const std::string& CPrstAddressPool::pcsnDomRelay(const CPrstDHCPContext* context) {
    static const std::string four("apool4.dom_relay"), six("apool6.dom_relay");
    return CLeaseRecordText::familyStatement(context, "CPrstAddressPool::pcsnDomRelay",
                                             "Cannot resolve sql statement name.", four, six);
}

uint32_t CPrstAddressPool::subPrefixLen() const {
    const int32_t family = dhcpContext()->protocolFamily().value();
    return family == 4 ? 32u : family == 6 ? 128u : 0u;
}

void CPrstAddressPool::subPrefixLen(uint32_t length) {
    if (length != subPrefixLen())
        QEL_THROW(qel::CException, "CPrstAddressPool::subPrefixLen",
                  qel::CMessage("Unable to set sub-prefix length."),
                  qel::CMessage("The sub-prefix length is fixed at %1 for address bindings.")
                      << subPrefixLen());
}

} // namespace qel
