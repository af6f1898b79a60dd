// class_b/dhcp/dhcp_database/CPrstNetworkBinding6.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h"

CPrstNetworkBinding6::~CPrstNetworkBinding6() = default;
