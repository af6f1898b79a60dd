// class_b/dhcp/dhcp_database/CPrstAddressPending4.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressPending4.h"

namespace qel {

CPrstAddressPending4::~CPrstAddressPending4() = default;

} // namespace qel
