// class_b/dhcp/dhcp_database/CIPrstPool.cpp
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"

CIPrstPool::~CIPrstPool() = default;
