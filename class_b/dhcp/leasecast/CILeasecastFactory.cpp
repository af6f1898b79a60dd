// class_b/dhcp/leasecast/CILeasecastFactory.cpp
#include "class_b/dhcp/leasecast/CILeasecastFactory.h"

namespace qel {

CILeasecastFactory::~CILeasecastFactory() = default;

} // namespace qel
