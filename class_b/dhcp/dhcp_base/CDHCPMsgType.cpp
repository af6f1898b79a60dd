// class_b/dhcp/dhcp_base/CDHCPMsgType.cpp
#include "class_b/dhcp/dhcp_base/CDHCPMsgType.h"

namespace qel {

CDHCPMsgType::~CDHCPMsgType() = default;

} // namespace qel
