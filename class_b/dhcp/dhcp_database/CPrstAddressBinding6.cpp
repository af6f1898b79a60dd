// class_b/dhcp/dhcp_database/CPrstAddressBinding6.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"

CPrstAddressBinding6::~CPrstAddressBinding6() = default;
