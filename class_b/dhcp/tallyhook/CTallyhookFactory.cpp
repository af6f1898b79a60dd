// class_b/dhcp/tallyhook/CTallyhookFactory.cpp
#include "class_b/dhcp/tallyhook/CTallyhookFactory.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CGuard.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/tallyhook/CTallyhook.h"

namespace qel {

namespace {
// Starts one shared counters task on the first request that brings a context, then gives each
// successful request a new handler bound to it. The factory's mutex guards the task pointer, so
// two early requests cannot start two tasks. Once the task exists, a later context is not looked
// at.
const CPluginIdentity kIdentity{"Tallyhook", "CITallyhookFactory,CPlugin",
                                "CIDatabaseInit,CISystemBusFactory", 1};
} // namespace

CTallyhookFactory::CTallyhookFactory() : CPluginBase(kIdentity) {}

CTallyhookFactory::~CTallyhookFactory() {
    std::shared_ptr<CTallyhookTask> task;
    {
        // Swapped out under the lock but released after it, so ending the task's thread does not
        // happen with the mutex held.
        CGuard<CNRMutex> guard(_mutex);
        task.swap(_task);
    }
}

void CTallyhookFactory::stop() {
    // _task stays set after a stop, so later requests meet the stopped task and do not start a new
    // one.
    std::shared_ptr<CTallyhookTask> task = this->task();
    if (task)
        task->stop();
}

CITallyhookPtr CTallyhookFactory::instance(CIDHCPContext* context,
                                           const CDHCPMeasurementSpec& spec) {
    // Handed over before locking, because the other form takes the same mutex itself.
    if (context == nullptr)
        return instance(static_cast<const void*>(nullptr), spec);
    CGuard<CNRMutex> guard(_mutex);
    if (!_task) {
        auto task = std::make_shared<CTallyhookTask>(*context);
        // _task is still empty here, so the next request tries again.
        if (task->run() != 0)
            return CITallyhookPtr();
        _task = task;
    }
    return CITallyhookPtr(new CTallyhook(_task, spec));
}

CITallyhookPtr CTallyhookFactory::instance(const void*, const CDHCPMeasurementSpec& spec) {
    CGuard<CNRMutex> guard(_mutex);
    // The published error catalogue gives this method text.
    if (!_task)
        QEL_THROW(CException, "CTallyhookTask::instance",
                  CMessage("Cannot start the statistics process."),
                  CMessage("No DHCP context is available."));
    return CITallyhookPtr(new CTallyhook(_task, spec));
}

std::shared_ptr<CTallyhookTask> CTallyhookFactory::task() {
    CGuard<CNRMutex> guard(_mutex);
    return _task;
}

} // namespace qel
