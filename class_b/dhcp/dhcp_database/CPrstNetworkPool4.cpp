// class_b/dhcp/dhcp_database/CPrstNetworkPool4.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool4.h"

namespace qel {

CPrstNetworkPool4::CPrstNetworkPool4(CPrstDHCPContext* context, bool persistent)
    : CPrstNetworkPool(context, prstClassName(), persistent) {}

CPrstNetworkPool4::CPrstNetworkPool4(CPrstDHCPContext* context, const qel::CPrstID& id,
                                     bool persistent)
    : CPrstNetworkPool(context, id, persistent) {}

CPrstNetworkPool4::CPrstNetworkPool4(const CPrstNetworkPool4& other) : CPrstNetworkPool(other) {}

CPrstNetworkPool4::~CPrstNetworkPool4() = default;

const std::string& CPrstNetworkPool4::prstClassName() {
    static const std::string name("CPrstNetworkPool4");
    return name;
}

CIPrstPool* CPrstNetworkPool4::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstNetworkPool4(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstPool* CPrstNetworkPool4::_newInstance(bool persistent) {
    return new CPrstNetworkPool4(dhcpContext(), persistent);
}

} // namespace qel
