// class_b/dhcp/dhcp_database/CPrstFAddressBinding6.cpp
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding6.h"

CPrstFAddressBinding6::~CPrstFAddressBinding6() = default;
