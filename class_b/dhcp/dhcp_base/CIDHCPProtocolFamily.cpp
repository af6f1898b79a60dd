// class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.cpp
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"

namespace qel {

CIDHCPProtocolFamily::~CIDHCPProtocolFamily() = default;

} // namespace qel
