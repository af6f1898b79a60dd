// class_b/dhcp/leasecast/CLeasecastTask.cpp
#include "class_b/dhcp/leasecast/CLeasecastTask.h"

#include "class_a/ace_ext/CExQueueFull.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/leasecast/CCmdDrain.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"

#include <algorithm>
#include <cstdint>
#include <thread>

namespace qel {

namespace {
constexpr int kStartFailure = 10;
} // namespace

CLeasecastTask::CLeasecastTask(CMasterController* controller, const std::string& name,
                               const char* running, const char* exited)
    : qel::CCommandQueueTask<qel::CSTReactor>(controller, name, 1), _running(running),
      _exited(exited), _drainLimit(kDrainSeconds, 0) {}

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

bool CLeasecastTask::_drain() {
    if (isTaskThread() || thr_count() == 0 || stopping())
        return true;
    try {
        if (CWaitedCommand::sendAndWait(*this, new CCmdDrain(masterController()), _drainLimit))
            return true;
    } catch (const CException&) {
        CLeasecastLog::reportCaught(masterController());
        return false;
    }
    // The drain command itself is among them unless it was taken meanwhile.
    const size_t queued = pendingCommands();
    const auto waited = std::min<uint64_t>(_drainLimit.msec(), UINT32_MAX);
    CLeasecastLog::log(masterController(), CException::Error,
                       CMessage("Task '%1' stops with %2 queued commands not run: they did not "
                                "run within %3 milliseconds.")
                           << taskName() << static_cast<uint32_t>(queued > 0 ? queued - 1 : 0)
                           << static_cast<uint32_t>(waited));
    return false;
}

void CLeasecastTask::_sendWaiting(CommandPtr command, std::chrono::milliseconds limit) {
    if (isTaskThread()) {
        qel::CCommandQueueTask<qel::CSTReactor>::sendCommand(std::move(command));
        return;
    }
    const auto until = std::chrono::steady_clock::now() + limit;
    std::chrono::microseconds pause(50);
    for (;;) {
        try {
            qel::CCommandQueueTask<qel::CSTReactor>::sendCommand(command);
            return;
        } catch (const qel::CExQueueFull&) {
            if (stopping() || thr_count() == 0 || std::chrono::steady_clock::now() >= until)
                throw;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
}

} // namespace qel
