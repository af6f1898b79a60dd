// class_b/dhcp/dhcp_database/CPrstNetworkPending4.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending4.h"

CPrstNetworkPending4::~CPrstNetworkPending4() = default;
