// class_b/dhcp/dhcp_database/CIPrstPool.cpp
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"

namespace qel {

CIPrstPool::~CIPrstPool() = default;

} // namespace qel
