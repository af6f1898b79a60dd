// class_b/dhcp/loadsplit/CLoadsplitFactory.h
#pragma once
#include "class_a/extended/CPluginBase.h"
#include "class_a/standard/CNRMutex.h"
#include "class_b/dhcp/dhcp_base/CILoadsplitFactory.h"
#include "class_b/dhcp/loadsplit/CLoadsplitTask.h"

#include <memory>

namespace qel {

/// The load-balancer plug-in ("Loadsplit"): one task per protocol family, started by the
/// family's first balancer and shared by all of them.
class CLoadsplitFactory : public CPluginBase<CILoadsplitFactory> {
public:
    CLoadsplitFactory();
    /// Deletes the tasks; balancers still held keep their family's set.
    ~CLoadsplitFactory() override;

    void stop() override;

    /// A new balancer, reconfigured; empty for another family or when the family's task
    /// cannot start.
    LoadsplitPtr instance(CDHCPContext* context) override;

    /// The family's task, null before its first balancer.
    CLoadsplitTask* task(int family) const;

private:
    std::unique_ptr<CLoadsplitTask> _task4;
    std::unique_ptr<CLoadsplitTask> _task6;
    CNRMutex _mutex;
};

} // namespace qel
