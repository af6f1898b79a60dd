// class_b/dhcp/tallyhook/CTallyhookTask.cpp
#include "class_b/dhcp/tallyhook/CTallyhookTask.h"

#include "class_a/ace_ext/CCaughtException.h"
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CILogger.h"
#include "class_b/dhcp/dhcp_base/CDHCPMetricEnums.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/tallyhook/CCmdDeregisterCounter.h"
#include "class_b/dhcp/tallyhook/CCmdRegisterCounter.h"
#include "class_b/dhcp/tallyhook/CCmdSampleCounters.h"

namespace qel {

CTallyhookTask::CTallyhookTask(const CIDHCPContext& context)
    : qel::CCommandQueueTask<qel::CSTReactor>(context.masterController(), "counters", 1),
      _context(context.clone()) {}

CTallyhookTask::~CTallyhookTask() {
    // The thread uses the members below: it ends before they go.
    _stopThreads(false);
    if (_context) {
        try {
            _context->close();
        } catch (...) {
            // The clone goes anyway.
        }
    }
}

void CTallyhookTask::registerCounter(const BlockPtr& block) {
    sendCommand(CommandPtr(new CCmdRegisterCounter(masterController(), &_threads, block)));
}

void CTallyhookTask::deregisterCounter(const BlockPtr& block) {
    sendCommand(CommandPtr(new CCmdDeregisterCounter(masterController(), &_threads, block)));
}

CITallyhook::SamplePtr CTallyhookTask::sample() {
    if (!isRunning() || stopping())
        QEL_THROW(qel::CException, "CTallyhookTask::sample",
                  qel::CMessage("Cannot sample the counters."),
                  qel::CMessage("The statistics process is not running."));
    CCmdSampleCounters::Result result(new CTallyhookTLS::Sample, masterController());
    sendCommand(CommandPtr(new CCmdSampleCounters(masterController(), &_threads, result)));
    result.wait();
    CMasterController* controller = masterController();
    result.throwIfFailed(controller != nullptr ? controller->exceptionFacade() : nullptr);
    return CITallyhook::SamplePtr(result);
}

int CTallyhookTask::_init() {
    CTallyhookTLS* tls = nullptr;
    try {
        _context->open();
        tls = new CTallyhookTLS(this, *_context);
        tls->subscribe();
        _threads.insert(tls);
    } catch (const qel::CException&) {
        if (tls != nullptr) {
            tls->unsubscribe();
            delete tls;
        }
        qel::CCaughtException::report(masterController(), QEL_SITE, qel::typeName<decltype(this)>(),
                                      "CTallyhookTask::_init", taskName(), this);
        return 10;
    }
    return qel::CCommandQueueTask<qel::CSTReactor>::_init();
}

int CTallyhookTask::_body() {
    {
        const CDHCPMetricEnums names;
        for (int32_t n = 1; n <= CDHCPMetricEnums::Last; ++n)
            if (!names.isNamed(n))
                _log(qel::CException::Warning, qel::CMessage("Counter number %1 is not named.")
                                                   << n);
    }
    _log(qel::CException::Debug, qel::CMessage("The statistics module is running."));
    const int result = qel::CCommandQueueTask<qel::CSTReactor>::_body();
    _log(qel::CException::Debug, qel::CMessage("The statistics module has shutdown."));
    CTallyhookTLS* tls = _threads.exists() ? _threads.remove() : nullptr;
    if (tls != nullptr) {
        try {
            tls->unsubscribe();
        } catch (...) {
            qel::CCaughtException::report(masterController(), QEL_SITE,
                                          qel::typeName<decltype(this)>(), "CTallyhookTask::_body",
                                          taskName(), this);
        }
        delete tls;
    }
    return result;
}

void CTallyhookTask::_log(int severity, const qel::CMessage& message) {
    CMasterController* controller = masterController();
    qel::CILogger* logger = controller != nullptr ? controller->logger() : nullptr;
    if (logger == nullptr)
        return;
    try {
        logger->log(severity, message, 0);
    } catch (...) {
        // Logging never stops the task.
    }
}

} // namespace qel
