// class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.cpp
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"

CIDHCPFamilyProvider::~CIDHCPFamilyProvider() = default;
