// class_a/standard/CAsyncCommand.cpp
#include "class_a/standard/CAsyncCommand.h"

#include "class_a/standard/CGuard.h"
#include "platform/ThreadNumber.h"

CAsyncCommand::CAsyncCommand(const std::string& name, const std::string& description)
    : _name(name), _description(description) {}

CAsyncCommand::~CAsyncCommand() = default;

void CAsyncCommand::setTarget(uint32_t threadId, int32_t passes) {
    qel::CGuard<qel::CNRMutex> guard(_mutex);
    _targeted = true;
    _targetThread = threadId;
    _remainingPasses = passes;
}

bool CAsyncCommand::isTargetThread() const {
    return !_targeted || _targetThread == qel::platform::currentThreadNumber();
}

bool CAsyncCommand::acceptHere() {
    if (isTargetThread())
        return true;
    qel::CGuard<qel::CNRMutex> guard(_mutex);
    --_remainingPasses;
    if (++_waiting == 1)
        _waited = true;
    return _remainingPasses <= 0;
}

void CAsyncCommand::releaseWaiters() {
    _completion.signal();
}

void CAsyncCommand::waitForTarget() {
    {
        qel::CGuard<qel::CNRMutex> guard(_mutex);
        --_waiting;
    }
    _completion.wait();
}

int32_t CAsyncCommand::waitingCount() const {
    qel::CGuard<qel::CNRMutex> guard(_mutex);
    return _waiting;
}

int32_t CAsyncCommand::remainingPasses() const {
    qel::CGuard<qel::CNRMutex> guard(_mutex);
    return _remainingPasses;
}

bool CAsyncCommand::hasWaiters() const {
    qel::CGuard<qel::CNRMutex> guard(_mutex);
    return _waited;
}
