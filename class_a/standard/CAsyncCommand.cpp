// class_a/standard/CAsyncCommand.cpp
#include "class_a/standard/CAsyncCommand.h"

#include "platform/ThreadNumber.h"

#include <memory>
#include <utility>

namespace qel {

CAsyncCommand::CAsyncCommand(std::string name, std::string description)
    : _name(std::move(name)), _description(std::move(description)) {}

CAsyncCommand::~CAsyncCommand() {
    delete _event.load(std::memory_order_acquire);
}

qel::CMREvent& CAsyncCommand::_completion() {
    qel::CMREvent* event = _event.load(std::memory_order_acquire);
    if (event != nullptr)
        return *event;
    auto made = std::make_unique<qel::CMREvent>();
    if (_event.compare_exchange_strong(event, made.get(), std::memory_order_acq_rel,
                                       std::memory_order_acquire))
        return *made.release();
    return *event; // another thread made it first
}

void CAsyncCommand::setTarget(uint32_t threadId, int32_t passes) {
    _targetThread.store(threadId, std::memory_order_relaxed);
    _remainingPasses.store(passes, std::memory_order_relaxed);
    _targeted.store(true, std::memory_order_release);
}

bool CAsyncCommand::isTargetThread() const {
    return !_targeted.load(std::memory_order_acquire) ||
           _targetThread.load(std::memory_order_relaxed) == qel::platform::currentThreadNumber();
}

bool CAsyncCommand::acceptHere() {
    if (isTargetThread())
        return true;
    const int32_t left = _remainingPasses.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (_waiting.fetch_add(1, std::memory_order_acq_rel) == 0)
        _waited.store(true, std::memory_order_release);
    return left <= 0;
}

void CAsyncCommand::releaseWaiters() {
    _completion().signal();
}

void CAsyncCommand::waitForTarget() {
    _waiting.fetch_sub(1, std::memory_order_acq_rel);
    _completion().wait();
}

int32_t CAsyncCommand::waitingCount() const {
    return _waiting.load(std::memory_order_acquire);
}

int32_t CAsyncCommand::remainingPasses() const {
    return _remainingPasses.load(std::memory_order_acquire);
}

bool CAsyncCommand::hasWaiters() const {
    return _waited.load(std::memory_order_acquire);
}

} // namespace qel
