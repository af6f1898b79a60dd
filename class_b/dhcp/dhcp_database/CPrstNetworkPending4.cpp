// class_b/dhcp/dhcp_database/CPrstNetworkPending4.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending4.h"

namespace qel {

// Holds only the destructor; CLeaseFamily and its traits supply the behaviour.
CPrstNetworkPending4::~CPrstNetworkPending4() = default;

} // namespace qel
