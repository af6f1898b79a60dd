// class_b/dhcp/tallyhook/CTallyhook.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCPMeasurementSpec.h"
#include "class_b/dhcp/dhcp_base/CITallyhook.h"
#include "class_b/dhcp/tallyhook/CTallyhookTask.h"

#include <memory>

namespace qel {

/// A counters handler: owns one block, registered with the counters task from construction
/// to destruction. Raising a counter takes no lock and does not contend between threads. The
/// handler only watches the task: once the factory has let the task go, sample fails and the
/// destructor has nothing to deregister.
class CTallyhook : public CITallyhook {
public:
    /// Registers a new zero block for the spec; a refused registration throws.
    CTallyhook(const std::shared_ptr<CTallyhookTask>& task, const CDHCPMeasurementSpec& spec);
    /// Deregisters the block; never throws (a failure goes to the thread's facade and log).
    ~CTallyhook() override;

    void increment(int32_t counter) override;
    void set(int32_t counter, int64_t value) override;
    SamplePtr sample() override;

    const CTallyhookTask::BlockPtr& block() const { return _block; }

private:
    std::weak_ptr<CTallyhookTask> _task;
    CTallyhookTask::BlockPtr _block;
};

} // namespace qel
