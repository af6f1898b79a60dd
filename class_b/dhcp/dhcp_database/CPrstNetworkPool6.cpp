// class_b/dhcp/dhcp_database/CPrstNetworkPool6.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool6.h"

namespace qel {

CPrstNetworkPool6::CPrstNetworkPool6(CPrstDHCPContext* context, bool persistent)
    : CPrstNetworkPool(context, prstClassName(), persistent) {}

CPrstNetworkPool6::CPrstNetworkPool6(CPrstDHCPContext* context, const qel::CPrstID& id,
                                     bool persistent)
    : CPrstNetworkPool(context, id, persistent) {}

CPrstNetworkPool6::CPrstNetworkPool6(const CPrstNetworkPool6& other) : CPrstNetworkPool(other) {}

CPrstNetworkPool6::~CPrstNetworkPool6() = default;

const std::string& CPrstNetworkPool6::prstClassName() {
    static const std::string name("CPrstNetworkPool6");
    return name;
}

CIPrstPool* CPrstNetworkPool6::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstNetworkPool6(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstPool* CPrstNetworkPool6::_newInstance(bool persistent) {
    return new CPrstNetworkPool6(dhcpContext(), persistent);
}

} // namespace qel
