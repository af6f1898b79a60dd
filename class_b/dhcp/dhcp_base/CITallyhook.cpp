// class_b/dhcp/dhcp_base/CITallyhook.cpp
#include "class_b/dhcp/dhcp_base/CITallyhook.h"

namespace qel {

CITallyhook::~CITallyhook() = default;

} // namespace qel
