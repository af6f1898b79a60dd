// class_b/dhcp/dhcp_base/COptionOutputContext.cpp
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"

COptionOutputContext::~COptionOutputContext() = default;
