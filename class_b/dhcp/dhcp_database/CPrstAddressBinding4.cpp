// class_b/dhcp/dhcp_database/CPrstAddressBinding4.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"

namespace qel {

CPrstAddressBinding4::~CPrstAddressBinding4() = default;

} // namespace qel
