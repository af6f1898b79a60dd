// class_b/dhcp/dhcp_base/CILoadsplitFactory.h
#pragma once
#include "class_a/extended/CPlugin.h"
#include "class_b/dhcp/dhcp_base/CILoadsplit.h"

namespace qel {

class CDHCPContext;

/// The plug-in interface "CILoadsplitFactory": one load balancer per request.
class CILoadsplitFactory : public CPlugin {
public:
    ~CILoadsplitFactory() override;

    /// A new balancer for the context; empty for a family other than 4 and 6 or when the
    /// family's balancers cannot be kept.
    virtual LoadsplitPtr instance(CDHCPContext* context) = 0;
};

} // namespace qel
