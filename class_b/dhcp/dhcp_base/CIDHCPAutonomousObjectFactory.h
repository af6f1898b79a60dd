// class_b/dhcp/dhcp_base/CIDHCPAutonomousObjectFactory.h
#pragma once
#include "class_a/extended/CPlugin.h"

namespace qel {

class CIDHCPContext;

/// A plug-in that runs work of its own per DHCP context: the host hands it each context once
/// and takes it back once.
class CIDHCPAutonomousObjectFactory : public CPlugin {
public:
    ~CIDHCPAutonomousObjectFactory() override;

    /// The context stays the host's; the plug-in clones what it keeps.
    virtual void baseInstance(CIDHCPContext* context) = 0;
    virtual void release(CIDHCPContext* context) = 0;
};

} // namespace qel
