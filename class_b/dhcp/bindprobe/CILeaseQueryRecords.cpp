// class_b/dhcp/bindprobe/CILeaseQueryRecords.cpp
#include "class_b/dhcp/bindprobe/CILeaseQueryRecords.h"

namespace qel {

CILeaseQueryRecords::~CILeaseQueryRecords() = default;

} // namespace qel
