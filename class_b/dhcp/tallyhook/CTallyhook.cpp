// class_b/dhcp/tallyhook/CTallyhook.cpp
#include "class_b/dhcp/tallyhook/CTallyhook.h"

#include "class_a/ace_ext/CCaughtException.h"

namespace qel {

CTallyhook::CTallyhook(const std::shared_ptr<CTallyhookTask>& task,
                       const CDHCPMeasurementSpec& spec)
    : _task(task), _block(new CTallyhookBlock(spec)) {
    task->registerCounter(_block);
}

CTallyhook::~CTallyhook() {
    const std::shared_ptr<CTallyhookTask> task = _task.lock();
    if (!task)
        return;
    try {
        task->deregisterCounter(_block);
    } catch (...) {
        CCaughtException::report(task->masterController(), QEL_SITE, typeName<decltype(this)>(),
                                 "CTallyhook::~CTallyhook", task->taskName(), this);
    }
}

void CTallyhook::increment(int32_t counter) {
    if (counter < 0 || counter >= CDHCPMeasurementSpec::kCounters)
        CDHCPMeasurementSpec::checkCounter(counter, "CTallyhook::increment");
    _block.get()->increment(counter);
}

void CTallyhook::set(int32_t counter, int64_t value) {
    CDHCPMeasurementSpec::checkCounter(counter, "CTallyhook::set");
    _block.get()->set(counter, value);
}

CITallyhook::SamplePtr CTallyhook::sample() {
    const std::shared_ptr<CTallyhookTask> task = _task.lock();
    if (!task)
        QEL_THROW(CException, "CTallyhook::sample", CMessage("Cannot sample the counters."),
                  CMessage("The statistics process is not running."));
    return task->sample();
}

} // namespace qel
