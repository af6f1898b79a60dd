// class_b/dhcp/leasecast/CILeasecastFactory.h
#pragma once
#include "class_b/dhcp/dhcp_base/CIDHCPAutonomousObjectFactory.h"

namespace qel {

/// The plug-in interface "CILeasecastFactory": the replication factory as the host finds it.
class CILeasecastFactory : public CIDHCPAutonomousObjectFactory {
public:
    ~CILeasecastFactory() override;
};

} // namespace qel
