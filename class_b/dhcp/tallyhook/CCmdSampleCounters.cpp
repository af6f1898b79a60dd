// class_b/dhcp/tallyhook/CCmdSampleCounters.cpp
#include "class_b/dhcp/tallyhook/CCmdSampleCounters.h"

#include "class_a/ace_ext/CCaughtException.h"

namespace qel {

CCmdSampleCounters::CCmdSampleCounters(CMasterController* controller,
                                       CTallyhookTask::Threads* threads, const Result& result)
    : CAsyncCommand("stats-sample-counters-cmd", ""), _controller(controller), _threads(threads),
      _result(result, "stats-sample-counters-cmd") {}

CCmdSampleCounters::~CCmdSampleCounters() = default;

void CCmdSampleCounters::execute(int32_t) {
    try {
        _threads->get()->sample(*_result.get());
        _result.setSucceeded(true);
    } catch (CException& e) {
        // The sender throws it again; the task's log gets it as well.
        _result.takeException(e);
        CCaughtException::report(_controller, QEL_SITE, typeName<decltype(this)>(),
                                 "CCmdSampleCounters::execute", "counters", this);
    } catch (...) {
        CCaughtException::report(_controller, QEL_SITE, typeName<decltype(this)>(),
                                 "CCmdSampleCounters::execute", "counters", this);
    }
}

} // namespace qel
