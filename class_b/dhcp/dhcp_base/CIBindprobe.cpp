// class_b/dhcp/dhcp_base/CIBindprobe.cpp
#include "class_b/dhcp/dhcp_base/CIBindprobe.h"

namespace qel {

CIBindprobe::~CIBindprobe() = default;

} // namespace qel
