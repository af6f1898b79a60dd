// class_b/dhcp/dhcp_base/CTagPath.cpp
#include "class_b/dhcp/dhcp_base/CTagPath.h"

namespace qel {

CTagPath::~CTagPath() = default;

} // namespace qel
