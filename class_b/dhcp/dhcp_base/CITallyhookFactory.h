// class_b/dhcp/dhcp_base/CITallyhookFactory.h
#pragma once
#include "class_a/extended/CPlugin.h"
#include "class_b/dhcp/dhcp_base/CDHCPMeasurementSpec.h"
#include "class_b/dhcp/dhcp_base/CITallyhook.h"

namespace qel {

class CIDHCPContext;

/// The plug-in interface "CITallyhookFactory": hands the host one counters handler per request.
class CITallyhookFactory : public CPlugin {
public:
    ~CITallyhookFactory() override;

    /// A new handler for the spec; the first call starts the counters task with the context.
    /// An empty pointer when the task cannot start.
    virtual CITallyhookPtr instance(CIDHCPContext* context, const CDHCPMeasurementSpec& spec) = 0;
    /// A new handler for the spec once the task runs; throws before.
    virtual CITallyhookPtr instance(const void* ignored, const CDHCPMeasurementSpec& spec) = 0;
};

} // namespace qel
