// class_b/dhcp/dhcp_database/CPrstDHCPController.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"

CPrstDHCPController::~CPrstDHCPController() = default;
