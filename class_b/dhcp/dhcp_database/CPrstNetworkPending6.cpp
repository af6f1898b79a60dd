// class_b/dhcp/dhcp_database/CPrstNetworkPending6.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending6.h"

namespace qel {

// Holds only the destructor; CLeaseFamily and its traits supply the behaviour.
CPrstNetworkPending6::~CPrstNetworkPending6() = default;

} // namespace qel
