// class_b/dhcp/dhcp_base/CDHCPMsgType.cpp
#include "class_b/dhcp/dhcp_base/CDHCPMsgType.h"

CDHCPMsgType::~CDHCPMsgType() = default;
