// class_b/dhcp/dhcp_database/CIPrstBinding.cpp
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"

namespace qel {

CIPrstBinding::~CIPrstBinding() = default;

} // namespace qel
