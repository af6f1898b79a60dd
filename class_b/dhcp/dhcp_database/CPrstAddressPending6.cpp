// class_b/dhcp/dhcp_database/CPrstAddressPending6.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressPending6.h"

namespace qel {

CPrstAddressPending6::~CPrstAddressPending6() = default;

} // namespace qel
