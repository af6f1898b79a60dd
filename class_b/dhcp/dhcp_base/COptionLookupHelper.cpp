// class_b/dhcp/dhcp_base/COptionLookupHelper.cpp
#include "class_b/dhcp/dhcp_base/COptionLookupHelper.h"

namespace qel {

// Defines the catalogue key's destructor; its members clean themselves up.
COptionLookupHelper::~COptionLookupHelper() = default;

} // namespace qel
