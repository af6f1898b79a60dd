// class_b/dhcp/dhcp_database/CPrstFNetworkBinding4.cpp
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding4.h"

#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"

CPrstFNetworkBinding4::CPrstFNetworkBinding4(CPrstDHCPContext* context, bool persistent)
    : CPrstFNetworkBinding(context, prstClassName(), persistent) {
    _takeIdentifier(newIdentifier());
}

CPrstFNetworkBinding4::CPrstFNetworkBinding4(CPrstDHCPContext* context, const qel::CPrstID& id,
                                             bool persistent)
    : CPrstFNetworkBinding(context, id, persistent) {
    _takeIdentifier(newIdentifier());
}

CPrstFNetworkBinding4::~CPrstFNetworkBinding4() = default;

const std::string& CPrstFNetworkBinding4::prstClassName() {
    static const std::string name("CPrstFNetworkBinding4");
    return name;
}

CIPrstFBinding* CPrstFNetworkBinding4::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstFNetworkBinding4(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstFBinding* CPrstFNetworkBinding4::_newInstance(bool persistent) {
    return new CPrstFNetworkBinding4(dhcpContext(), persistent);
}

CBindingIdentifier* CPrstFNetworkBinding4::newIdentifier() const {
    return new CBinding4Identifier();
}
