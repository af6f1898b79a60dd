// class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.cpp
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"

CIDHCPProtocolFamily::~CIDHCPProtocolFamily() = default;
