// class_b/dhcp/dhcp_base/CTagPath.cpp
#include "class_b/dhcp/dhcp_base/CTagPath.h"

CTagPath::~CTagPath() = default;
