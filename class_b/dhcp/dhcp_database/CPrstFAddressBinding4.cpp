// class_b/dhcp/dhcp_database/CPrstFAddressBinding4.cpp
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding4.h"

namespace qel {

CPrstFAddressBinding4::~CPrstFAddressBinding4() = default;

} // namespace qel
