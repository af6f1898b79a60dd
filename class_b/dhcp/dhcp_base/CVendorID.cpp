// class_b/dhcp/dhcp_base/CVendorID.cpp
#include "class_b/dhcp/dhcp_base/CVendorID.h"

namespace qel {

const CVendorID CVendorID::standard(0);
const CVendorID CVendorID::unassigned(2147483647);

CVendorID::~CVendorID() = default;

} // namespace qel
