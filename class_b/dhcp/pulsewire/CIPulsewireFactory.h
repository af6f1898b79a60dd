// class_b/dhcp/pulsewire/CIPulsewireFactory.h
#pragma once
#include "class_b/dhcp/dhcp_base/CIDHCPAutonomousObjectFactory.h"

namespace qel {

/// The plug-in interface "CIPulsewireFactory": the heartbeat's factory as the host finds it.
class CIPulsewireFactory : public CIDHCPAutonomousObjectFactory {
public:
    ~CIPulsewireFactory() override;
};

} // namespace qel
