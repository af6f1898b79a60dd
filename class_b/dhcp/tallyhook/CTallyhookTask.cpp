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

// Runs the counters thread and lets other threads reach its blocks through queued commands.
// _init() builds the thread's state and puts it in _threads, the commands are given that container
// to work on, and _body() takes the state out again after the event loop. sample() is the one call
// here that blocks for an answer; registering and deregistering just queue.
CTallyhookTask::CTallyhookTask(const CIDHCPContext& context)
    : CCommandQueueTask<CSTReactor>(context.masterController(), "counters", 1),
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
    // Checked before queueing, so a caller does not wait for a thread that has already ended or is
    // about to.
    if (!isRunning() || stopping())
        QEL_THROW(CException, "CTallyhookTask::sample", CMessage("Cannot sample the counters."),
                  CMessage("The statistics process is not running."));
    // The command and the caller share this result: the task thread fills it while the caller
    // waits on it below.
    CCmdSampleCounters::Result result(new CTallyhookTLS::Sample, masterController());
    sendCommand(CommandPtr(new CCmdSampleCounters(masterController(), &_threads, result)));
    result.wait();
    CMasterController* controller = masterController();
    // Must follow wait(), since the outcome is not known earlier. Without a controller there is no
    // exception facade to pass on.
    result.throwIfFailed(controller != nullptr ? controller->exceptionFacade() : nullptr);
    return CITallyhook::SamplePtr(result);
}

int CTallyhookTask::_init() {
    // Stays null until construction has succeeded, so the handler below can tell whether there is
    // a state to undo.
    CTallyhookTLS* tls = nullptr;
    try {
        _context->open();
        tls = new CTallyhookTLS(this, *_context);
        tls->subscribe();
        // Inserted last: when an earlier step throws, _threads holds no pointer to the state
        // deleted below.
        _threads.insert(tls);
    } catch (const CException&) {
        if (tls != nullptr) {
            tls->unsubscribe();
            delete tls;
        }
        CCaughtException::report(masterController(), QEL_SITE, typeName<decltype(this)>(),
                                 "CTallyhookTask::_init", taskName(), this);
        return 10;
    }
    return CCommandQueueTask<CSTReactor>::_init();
}

int CTallyhookTask::_body() {
    {
        const CDHCPMetricEnums names;
        // Numbering starts at 1 and includes Last. An unnamed counter gives a warning but does not
        // keep the task from running.
        for (int32_t n = 1; n <= CDHCPMetricEnums::Last; ++n)
            if (!names.isNamed(n))
                _log(CException::Warning, CMessage("Counter number %1 is not named.") << n);
    }
    _log(CException::Debug, CMessage("The statistics module is running."));
    // The result is kept so that the thread's state can be cleaned up before it is returned.
    const int result = CCommandQueueTask<CSTReactor>::_body();
    _log(CException::Debug, CMessage("The statistics module has shutdown."));
    // Taken out of _threads before it is deleted, so the container is not left with a dangling
    // pointer.
    CTallyhookTLS* tls = _threads.exists() ? _threads.remove() : nullptr;
    if (tls != nullptr) {
        try {
            tls->unsubscribe();
        } catch (...) {
            // A failed detach is reported and swallowed, so the state is still deleted and the
            // loop's result still returned.
            CCaughtException::report(masterController(), QEL_SITE, typeName<decltype(this)>(),
                                     "CTallyhookTask::_body", taskName(), this);
        }
        delete tls;
    }
    return result;
}

void CTallyhookTask::_log(int severity, const CMessage& message) {
    CMasterController* controller = masterController();
    CILogger* logger = controller != nullptr ? controller->logger() : nullptr;
    if (logger == nullptr)
        return;
    try {
        logger->log(severity, message, 0);
    } catch (...) {
        // Logging never stops the task.
    }
}

} // namespace qel
