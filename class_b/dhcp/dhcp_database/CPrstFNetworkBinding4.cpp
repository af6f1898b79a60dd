// class_b/dhcp/dhcp_database/CPrstFNetworkBinding4.cpp
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding4.h"

namespace qel {

CPrstFNetworkBinding4::~CPrstFNetworkBinding4() = default;

} // namespace qel
