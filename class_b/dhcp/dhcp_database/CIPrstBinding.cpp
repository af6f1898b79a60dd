// class_b/dhcp/dhcp_database/CIPrstBinding.cpp
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"

CIPrstBinding::~CIPrstBinding() = default;
