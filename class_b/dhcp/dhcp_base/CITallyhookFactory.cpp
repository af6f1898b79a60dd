// class_b/dhcp/dhcp_base/CITallyhookFactory.cpp
#include "class_b/dhcp/dhcp_base/CITallyhookFactory.h"

namespace qel {

CITallyhookFactory::~CITallyhookFactory() = default;

} // namespace qel
