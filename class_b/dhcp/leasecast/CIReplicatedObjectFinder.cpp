// class_b/dhcp/leasecast/CIReplicatedObjectFinder.cpp
#include "class_b/dhcp/leasecast/CIReplicatedObjectFinder.h"

namespace qel {

CIReplicatedObjectFinder::~CIReplicatedObjectFinder() = default;

} // namespace qel
