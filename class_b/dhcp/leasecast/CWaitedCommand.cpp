// class_b/dhcp/leasecast/CWaitedCommand.cpp
#include "class_b/dhcp/leasecast/CWaitedCommand.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"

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

void CWaitedCommand::sendAndWait(qel::CICommandQueueTask& task, CWaitedCommand* command) {
    qel::CICommandQueueTask::CommandPtr owned(command);
    CExtAsyncResult<bool> result(command->_result);
    CMasterController* controller = command->_controller;
    task.sendCommand(owned);
    owned = qel::CICommandQueueTask::CommandPtr();
    result.wait();
    result.throwIfFailed(controller != nullptr ? controller->exceptionFacade() : nullptr);
}
