// class_b/dhcp/leasecast/CLeasecastTask.cpp
#include "class_b/dhcp/leasecast/CLeasecastTask.h"

#include "class_a/oodb/CDBAccessorI.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/leasecast/CCmdDrain.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"

#include <algorithm>
#include <cstdint>

using qel::CException;
using qel::CMessage;

namespace {
constexpr int kStartFailure = 10;
} // namespace

CLeasecastTask::CLeasecastTask(CMasterController* controller, const std::string& name,
                               const char* running, const char* exited)
    : qel::CCommandQueueTask<qel::CSTReactor>(controller, name, 1), _running(running),
      _exited(exited), _drainLimit(qel::CDBAccessorI::kLockTimeOutSeconds, 0) {}

int CLeasecastTask::_init() {
    try {
        _open();
        return 0;
    } catch (const CException&) {
        CLeasecastLog::reportCaught(masterController());
    }
    _close();
    return kStartFailure;
}

int CLeasecastTask::_body() {
    CLeasecastLog::log(masterController(), CException::Debug, CMessage(_running));
    qel::CCommandQueueTask<qel::CSTReactor>::_body();
    reactor()->cancel_timer(this, 1);
    _close();
    CLeasecastLog::log(masterController(), CException::Debug, CMessage(_exited));
    return 0;
}

void CLeasecastTask::_drain() {
    if (isTaskThread() || thr_count() == 0 || stopping())
        return;
    try {
        if (CWaitedCommand::sendAndWait(*this, new CCmdDrain(masterController()), _drainLimit))
            return;
    } catch (const CException&) {
        CLeasecastLog::reportCaught(masterController());
        return;
    }
    // The drain command itself is among them unless it was taken meanwhile.
    const size_t queued = pendingCommands();
    const auto waited = std::min<uint64_t>(_drainLimit.msec(), UINT32_MAX);
    CLeasecastLog::log(masterController(), CException::Error,
                       CMessage("Task '%1' stops with %2 queued commands not run: they did not "
                                "run within %3 milliseconds.")
                           << taskName() << static_cast<uint32_t>(queued > 0 ? queued - 1 : 0)
                           << static_cast<uint32_t>(waited));
}
