// class_b/dhcp/dhcp_base/CIDHCPAutonomousObjectFactory.cpp
#include "class_b/dhcp/dhcp_base/CIDHCPAutonomousObjectFactory.h"

namespace qel {

CIDHCPAutonomousObjectFactory::~CIDHCPAutonomousObjectFactory() = default;

} // namespace qel
