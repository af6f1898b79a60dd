// class_b/dhcp/dhcp_database/CPrstAddressBinding6.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"

namespace qel {

CPrstAddressBinding6::~CPrstAddressBinding6() = default;

} // namespace qel
