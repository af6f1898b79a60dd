// class_b/dhcp/dhcp_database/CPrstDHCP4ObjectAbstractFactory.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCP4ObjectAbstractFactory.h"

namespace qel {

// Supplies the class names under which the DHCPv4 record classes are registered. Each override
// passes a pair to an inherited helper: a name ending in 4 and the same name without the digit.
// Plain bindings and pendings share one helper, while failover bindings and pools have their own;
// no state is kept here.
CPrstDHCP4ObjectAbstractFactory::~CPrstDHCP4ObjectAbstractFactory() = default;

void CPrstDHCP4ObjectAbstractFactory::registerAddressBinding() {
    _registerLeaf("CPrstAddressBinding4", "CPrstAddressBinding");
}

void CPrstDHCP4ObjectAbstractFactory::registerNetworkBinding() {
    _registerLeaf("CPrstNetworkBinding4", "CPrstNetworkBinding");
}

// Goes through the failover helper, not the plain one that registerAddressBinding uses, although
// the pair of names is built the same way.
void CPrstDHCP4ObjectAbstractFactory::registerFAddressBinding() {
    _registerFailoverLeaf("CPrstFAddressBinding4", "CPrstFAddressBinding");
}

void CPrstDHCP4ObjectAbstractFactory::registerFNetworkBinding() {
    _registerFailoverLeaf("CPrstFNetworkBinding4", "CPrstFNetworkBinding");
}

void CPrstDHCP4ObjectAbstractFactory::registerAddressPool() {
    _registerPoolLeaf("CPrstAddressPool4", "CPrstAddressPool");
}

void CPrstDHCP4ObjectAbstractFactory::registerNetworkPool() {
    _registerPoolLeaf("CPrstNetworkPool4", "CPrstNetworkPool");
}

void CPrstDHCP4ObjectAbstractFactory::registerAddressPending() {
    _registerLeaf("CPrstAddressPending4", "CPrstAddressPending");
}

void CPrstDHCP4ObjectAbstractFactory::registerNetworkPending() {
    _registerLeaf("CPrstNetworkPending4", "CPrstNetworkPending");
}

} // namespace qel
