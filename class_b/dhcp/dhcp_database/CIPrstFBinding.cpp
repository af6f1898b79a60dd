// class_b/dhcp/dhcp_database/CIPrstFBinding.cpp
#include "class_b/dhcp/dhcp_database/CIPrstFBinding.h"

namespace qel {

CIPrstFBinding::~CIPrstFBinding() = default;

} // namespace qel
