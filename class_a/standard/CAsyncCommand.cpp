// class_a/standard/CAsyncCommand.cpp
#include "class_a/standard/CAsyncCommand.h"

#include "platform/ThreadNumber.h"

#include <utility>

CAsyncCommand::CAsyncCommand(std::string name, std::string description)
    : _name(std::move(name)), _description(std::move(description)) {}

CAsyncCommand::~CAsyncCommand() = default;

void CAsyncCommand::setTarget(uint32_t threadId, int32_t passes) {
    std::lock_guard<std::mutex> guard(_mutex);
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
    std::lock_guard<std::mutex> guard(_mutex);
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
        std::lock_guard<std::mutex> guard(_mutex);
        --_waiting;
    }
    _completion.wait();
}

int32_t CAsyncCommand::waitingCount() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _waiting;
}

int32_t CAsyncCommand::remainingPasses() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _remainingPasses;
}

bool CAsyncCommand::hasWaiters() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _waited;
}
