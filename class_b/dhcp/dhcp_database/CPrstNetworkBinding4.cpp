// class_b/dhcp/dhcp_database/CPrstNetworkBinding4.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding4.h"

namespace qel {

// Holds only the destructor; CLeaseFamily and its traits supply the behaviour.
CPrstNetworkBinding4::~CPrstNetworkBinding4() = default;

} // namespace qel
