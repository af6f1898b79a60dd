// class_b/dhcp/dhcp_database/CPrstDHCP6ObjectAbstractFactory.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCP6ObjectAbstractFactory.h"

namespace qel {

// Supplies the class names under which the DHCPv6 record classes are registered. Each override
// hands an inherited helper a name ending in 6 with the same name without the digit, and the
// helper differs for plain leaves, failover bindings and pools. The class adds no state of its
// own.
CPrstDHCP6ObjectAbstractFactory::~CPrstDHCP6ObjectAbstractFactory() = default;

void CPrstDHCP6ObjectAbstractFactory::registerAddressBinding() {
    _registerLeaf("CPrstAddressBinding6", "CPrstAddressBinding");
}

void CPrstDHCP6ObjectAbstractFactory::registerNetworkBinding() {
    _registerLeaf("CPrstNetworkBinding6", "CPrstNetworkBinding");
}

void CPrstDHCP6ObjectAbstractFactory::registerFAddressBinding() {
    _registerFailoverLeaf("CPrstFAddressBinding6", "CPrstFAddressBinding");
}

void CPrstDHCP6ObjectAbstractFactory::registerFNetworkBinding() {
    _registerFailoverLeaf("CPrstFNetworkBinding6", "CPrstFNetworkBinding");
}

// Pools use the pool helper for both address and network kinds; a pending record, by contrast, is
// registered as a plain leaf like a binding.
void CPrstDHCP6ObjectAbstractFactory::registerAddressPool() {
    _registerPoolLeaf("CPrstAddressPool6", "CPrstAddressPool");
}

void CPrstDHCP6ObjectAbstractFactory::registerNetworkPool() {
    _registerPoolLeaf("CPrstNetworkPool6", "CPrstNetworkPool");
}

void CPrstDHCP6ObjectAbstractFactory::registerAddressPending() {
    _registerLeaf("CPrstAddressPending6", "CPrstAddressPending");
}

void CPrstDHCP6ObjectAbstractFactory::registerNetworkPending() {
    _registerLeaf("CPrstNetworkPending6", "CPrstNetworkPending");
}

} // namespace qel
