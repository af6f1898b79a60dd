// class_b/dhcp/dhcp_database/CIReplicatePeerSource.h
#pragma once
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"

#include <vector>

namespace qel {

/// Lists the configured replication peers, in their stored order.
class CIReplicatePeerSource {
public:
    virtual ~CIReplicatePeerSource();

    virtual std::vector<CReplicatePeerInfo> replicatePeers() = 0;
};

} // namespace qel
