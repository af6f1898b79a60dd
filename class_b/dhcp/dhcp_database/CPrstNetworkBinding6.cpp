// class_b/dhcp/dhcp_database/CPrstNetworkBinding6.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h"

namespace qel {

// Holds only the destructor; CLeaseFamily and its traits supply the behaviour.
CPrstNetworkBinding6::~CPrstNetworkBinding6() = default;

} // namespace qel
