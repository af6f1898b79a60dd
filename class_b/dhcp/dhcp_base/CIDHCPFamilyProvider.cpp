// class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.cpp
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"

namespace qel {

CIDHCPFamilyProvider::~CIDHCPFamilyProvider() = default;

} // namespace qel
