// class_b/dhcp/dhcp_database/CPrstNetworkPending4.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending4.h"

#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"

CPrstNetworkPending4::CPrstNetworkPending4(CPrstDHCPContext* context, bool persistent)
    : CPrstNetworkPending(context, prstClassName(), persistent) {
    _takeIdentifier(newIdentifier());
}

CPrstNetworkPending4::CPrstNetworkPending4(CPrstDHCPContext* context, const qel::CPrstID& id,
                                           bool persistent)
    : CPrstNetworkPending(context, id, persistent) {
    _takeIdentifier(newIdentifier());
}

CPrstNetworkPending4::CPrstNetworkPending4(const CPrstNetworkPending4& other)
    : CPrstNetworkPending(other), _prefix(other._prefix) {
    _takeIdentifier(newIdentifier());
}

CPrstNetworkPending4::~CPrstNetworkPending4() = default;

const std::string& CPrstNetworkPending4::prstClassName() {
    static const std::string name("CPrstNetworkPending4");
    return name;
}

CIPrstPending* CPrstNetworkPending4::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstNetworkPending4(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstPending* CPrstNetworkPending4::_newInstance(bool persistent) {
    return new CPrstNetworkPending4(dhcpContext(), persistent);
}

CBindingIdentifier* CPrstNetworkPending4::newIdentifier() const {
    return new CBinding4Identifier();
}
