// class_b/dhcp/dhcp_base/CIBindprobeFactory.cpp
#include "class_b/dhcp/dhcp_base/CIBindprobeFactory.h"

namespace qel {

CIBindprobeFactory::~CIBindprobeFactory() = default;

} // namespace qel
