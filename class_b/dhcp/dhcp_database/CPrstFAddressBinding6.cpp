// class_b/dhcp/dhcp_database/CPrstFAddressBinding6.cpp
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding6.h"

namespace qel {

CPrstFAddressBinding6::~CPrstFAddressBinding6() = default;

} // namespace qel
