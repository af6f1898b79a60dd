// class_b/dhcp/dhcp_database/CPrstFNetworkBinding6.cpp
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding6.h"

namespace qel {

CPrstFNetworkBinding6::~CPrstFNetworkBinding6() = default;

} // namespace qel
