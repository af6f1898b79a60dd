// class_b/dhcp/dhcp_database/CIPrstPending.cpp
#include "class_b/dhcp/dhcp_database/CIPrstPending.h"

namespace qel {

CIPrstPending::~CIPrstPending() = default;

} // namespace qel
