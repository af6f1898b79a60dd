// class_b/dhcp/leasecast/CWaitedCommand.cpp
#include "class_b/dhcp/leasecast/CWaitedCommand.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"

#include <algorithm>
#include <limits>

namespace qel {

// Carries the outcome of work on another thread back to its sender. The sender's copy, _result and
// _commandCopy are copies of one result: execute fills it in on the target thread, complete or
// completeDropped signals it, and sendAndWait then returns or throws on the sender's thread. The
// outcome has to be stored before the signal, since the sender reads it as soon as it wakes.
CWaitedCommand::CWaitedCommand(const std::string& name, CMasterController* controller)
    : CAsyncCommand(name, ""), _controller(controller), _result(new bool(false), controller),
      _commandCopy(_result, name) {}

CWaitedCommand::~CWaitedCommand() = default;

void CWaitedCommand::execute(int32_t) {
    try {
        _run();
        **_commandCopy = true;
        _commandCopy.setSucceeded(true);
    } catch (const qel::CException& e) {
        _commandCopy.takeException(e);
    }
}

void CWaitedCommand::complete() {
    _commandCopy.signal();
}

void CWaitedCommand::completeDropped() {
    _commandCopy.signalDropped();
}

CExtAsyncResult<bool> CWaitedCommand::_send(qel::CICommandQueueTask& task,
                                            CWaitedCommand* command) {
    // From here the pointer object owns the command, also when sendCommand throws.
    qel::CICommandQueueTask::CommandPtr owned(command);
    // Copied before sending: once queued, the command may run and be destroyed before this thread
    // goes on.
    CExtAsyncResult<bool> result(command->_result);
    task.sendCommand(owned);
    return result;
}

void CWaitedCommand::sendAndWait(qel::CICommandQueueTask& task, CWaitedCommand* command) {
    // Read before sending for the same reason: the command may be gone after _send.
    CMasterController* controller = command->_controller;
    CExtAsyncResult<bool> result = _send(task, command);
    result.wait();
    result.throwIfFailed(controller != nullptr ? controller->exceptionFacade() : nullptr);
}

bool CWaitedCommand::sendAndWait(qel::CICommandQueueTask& task, CWaitedCommand* command,
                                 const ACE_Time_Value& limit) {
    CMasterController* controller = command->_controller;
    CExtAsyncResult<bool> result = _send(task, command);
    // The wait takes 32-bit seconds, so a longer limit is cut to 2147483647 instead of wrapping
    // round.
    const int32_t seconds = static_cast<int32_t>(
        std::min<int64_t>(limit.sec(), std::numeric_limits<int32_t>::max()));
    if (result.wait(seconds, static_cast<int32_t>(limit.usec())) != 0)
        return false;
    result.throwIfFailed(controller != nullptr ? controller->exceptionFacade() : nullptr);
    return true;
}

} // namespace qel
