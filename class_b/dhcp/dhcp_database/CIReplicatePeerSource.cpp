// class_b/dhcp/dhcp_database/CIReplicatePeerSource.cpp
#include "class_b/dhcp/dhcp_database/CIReplicatePeerSource.h"

namespace qel {

CIReplicatePeerSource::~CIReplicatePeerSource() = default;

} // namespace qel
