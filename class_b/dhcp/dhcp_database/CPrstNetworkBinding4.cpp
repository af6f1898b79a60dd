// class_b/dhcp/dhcp_database/CPrstNetworkBinding4.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding4.h"

#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"

CPrstNetworkBinding4::CPrstNetworkBinding4(CPrstDHCPContext* context, bool persistent)
    : CPrstNetworkBinding(context, prstClassName(), persistent) {
    _takeIdentifier(newIdentifier());
}

CPrstNetworkBinding4::CPrstNetworkBinding4(CPrstDHCPContext* context, const qel::CPrstID& id,
                                           bool persistent)
    : CPrstNetworkBinding(context, id, persistent) {
    _takeIdentifier(newIdentifier());
}

CPrstNetworkBinding4::CPrstNetworkBinding4(const CPrstNetworkBinding4& other)
    : CPrstNetworkBinding(other), _prefix(other._prefix) {
    _takeIdentifier(newIdentifier());
}

CPrstNetworkBinding4::~CPrstNetworkBinding4() = default;

const std::string& CPrstNetworkBinding4::prstClassName() {
    static const std::string name("CPrstNetworkBinding4");
    return name;
}

CIPrstBinding* CPrstNetworkBinding4::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstNetworkBinding4(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstBinding* CPrstNetworkBinding4::_newInstance(bool persistent) {
    return new CPrstNetworkBinding4(dhcpContext(), persistent);
}

CBindingIdentifier* CPrstNetworkBinding4::newIdentifier() const {
    return new CBinding4Identifier();
}
