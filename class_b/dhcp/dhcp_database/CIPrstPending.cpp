// class_b/dhcp/dhcp_database/CIPrstPending.cpp
#include "class_b/dhcp/dhcp_database/CIPrstPending.h"

CIPrstPending::~CIPrstPending() = default;
