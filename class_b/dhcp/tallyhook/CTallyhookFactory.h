// class_b/dhcp/tallyhook/CTallyhookFactory.h
#pragma once
#include "class_a/extended/CPluginBase.h"
#include "class_a/standard/CNRMutex.h"
#include "class_b/dhcp/dhcp_base/CITallyhookFactory.h"
#include "class_b/dhcp/tallyhook/CTallyhookTask.h"

#include <memory>

namespace qel {

/// The counters plug-in: starts the "counters" task on the first request with a context and
/// hands out one handler per request. The factory owns the task; handlers only watch it.
class CTallyhookFactory : public CPluginBase<CITallyhookFactory> {
public:
    CTallyhookFactory();
    /// Lets the task go (it stops when no handler call still uses it).
    ~CTallyhookFactory() override;

    /// Stops the task when there is one.
    void stop() override;

    /// A null context is treated as the form without one.
    CITallyhookPtr instance(CIDHCPContext* context, const CDHCPMeasurementSpec& spec) override;
    CITallyhookPtr instance(const void* ignored, const CDHCPMeasurementSpec& spec) override;

    /// The task, empty before the first request with a context.
    std::shared_ptr<CTallyhookTask> task();

private:
    std::shared_ptr<CTallyhookTask> _task;
    CNRMutex _mutex;
};

} // namespace qel
