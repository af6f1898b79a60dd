// class_b/dhcp/dhcp_database/CIPrstFBinding.cpp
#include "class_b/dhcp/dhcp_database/CIPrstFBinding.h"

CIPrstFBinding::~CIPrstFBinding() = default;
