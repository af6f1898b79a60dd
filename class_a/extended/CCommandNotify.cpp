// class_a/extended/CCommandNotify.cpp
#include "class_a/extended/CCommandNotify.h"

#include "class_a/ace_ext/CCaughtException.h"
#include "class_a/ace_ext/CICommandQueueTask.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "platform/ThreadNumber.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace qel {

CCommandNotify::CCommandNotify(CMasterController* controller, CICommandQueueTask* task)
    : CICommandQueueTaskHandler(task), _controller(controller) {}

CCommandNotify::~CCommandNotify() {
    // The base's close would drain with the base's drain, which cannot free commands.
    try {
        close();
    } catch (...) {
        // A destructor has nobody to report to.
    }
    for (CommandPtr* holder : _holders)
        delete holder;
    for (CommandPtr* holder : _returned)
        delete holder;
}

CReactorNotify::Item CCommandNotify::itemFor(const CommandPtr& command) {
    return itemFor(CommandPtr(command));
}

CReactorNotify::Item CCommandNotify::itemFor(CommandPtr&& command) {
    CommandPtr* holder = nullptr;
    {
        std::lock_guard<std::mutex> guard(_holderMutex);
        if (!_holders.empty()) {
            holder = _holders.back();
            _holders.pop_back();
        }
    }
    if (holder == nullptr)
        return reinterpret_cast<Item>(new CommandPtr(std::move(command)));
    *holder = std::move(command);
    return reinterpret_cast<Item>(holder);
}

void CCommandNotify::discardItem(Item item) {
    if (item != 0)
        _free(reinterpret_cast<CommandPtr*>(item));
}

void CCommandNotify::_free(CommandPtr* holder) {
    // Emptying the copy releases the command, which may delete it.
    *holder = static_cast<CAsyncCommand*>(nullptr);
    if (_batchThread.load(std::memory_order_relaxed) == platform::currentThreadNumber() &&
        _returned.size() < kHolderLimit) {
        _returned.push_back(holder);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(_holderMutex);
        if (_holders.size() < kHolderLimit) {
            _holders.push_back(holder);
            return;
        }
    }
    delete holder;
}

void CCommandNotify::_flushReturned() {
    size_t kept = 0;
    {
        std::lock_guard<std::mutex> guard(_holderMutex);
        while (kept < _returned.size() && _holders.size() < kHolderLimit)
            _holders.push_back(_returned[kept++]);
    }
    for (size_t i = kept; i < _returned.size(); ++i)
        delete _returned[i];
    _returned.clear();
}

int CCommandNotify::handle_input(ACE_HANDLE) {
    // The batch lives in the channel: a command that runs a nested loop goes on with the rest
    // of it, in order, instead of overtaking it with what came later. The wake-up stays while
    // the batch is worked off, so that senders meanwhile write nothing to the descriptor.
    if (_next >= _batch.size()) {
        _next = 0;
        _takeBatch(_batch);
    }
    const uint32_t outer = _batchThread.exchange(platform::currentThreadNumber());
    try {
        while (_next < _batch.size() && !_task()->stopping())
            if (!_deliver(_batch[_next], _next))
                break;
    } catch (...) {
        _batchThread.store(outer);
        _returnRest();
        if (outer == 0)
            _flushReturned();
        _endBatch(std::chrono::nanoseconds(0));
        throw;
    }
    _batchThread.store(outer);
    _returnRest();
    if (outer == 0)
        _flushReturned();
    // Only the outermost call lingers: a nested one returns to the command that called it.
    _endBatch(outer == 0 && !_task()->stopping() ? kLinger : std::chrono::nanoseconds(0));
    return 0;
}

bool CCommandNotify::_deliver(Item item, size_t& next) {
    if (item == 0) {
        _consumed(next);
        return true;
    }
    auto* copy = reinterpret_cast<CommandPtr*>(item);
    CAsyncCommand* command = copy->get();
    ACE_Event_Handler* handler = static_cast<CICommandQueueTaskHandler*>(this);
    // An empty pointer cannot be asked anything; the executor logs it.
    if (command == nullptr || command->acceptHere()) {
        // A claim that throws leaves the item queued.
        const bool run =
            command == nullptr || command->isImmediate() || !_task()->claimCommand(handler, item);
        _consumed(next);
        if (run)
            execute(item);
        return true;
    }
    if (_task()->claimCommand(handler, item))
        return false;
    _consumed(next);
    try {
        _log(CMessage("Task '%1' is discarding targeted command '%2' because synchronous "
                      "execution would cause a deadlock. Please contact technical support.")
             << _task()->name() << command->name());
    } catch (...) {
        _drop(copy);
        throw;
    }
    _drop(copy);
    return true;
}

void CCommandNotify::_consumed(size_t& next) {
    ++next;
    _releaseTaken();
}

void CCommandNotify::_returnRest() {
    std::vector<Item> rest;
    if (_next < _batch.size())
        rest.assign(_batch.begin() + static_cast<std::ptrdiff_t>(_next), _batch.end());
    _batch.clear();
    _next = 0;
    if (rest.empty() || _putBack(rest.data(), rest.size()))
        return;
    for (const Item item : rest)
        if (item != 0)
            _drop(reinterpret_cast<CommandPtr*>(item));
}

void CCommandNotify::execute(Item item) {
    if (item == 0) {
        _log(CMessage("Task '%1' received an invalid command pointer.") << _task()->name());
        return;
    }
    Holder copy(reinterpret_cast<CommandPtr*>(item), HolderFree{this});
    CAsyncCommand* command = copy->get();
    if (command == nullptr) {
        _log(CMessage("Task '%1' is expiring an unexecuted command in transit. Please contact "
                      "technical support.")
             << _task()->name());
        return;
    }
    if (!command->isTargetThread()) {
        // Passed on too often: its own thread can no longer receive it.
        _log(CMessage("Task '%1' is discarding targeted command '%2' because synchronous "
                      "execution would cause a deadlock. Please contact technical support.")
             << _task()->name() << command->name());
        _drop(copy.release());
        return;
    }
    try {
        command->execute(_task()->threadIndex());
    } catch (...) {
        _reportCaught("CICommandQueueTaskHandler::execute", command);
    }
    try {
        command->complete();
    } catch (...) {
        _reportCaught("CICommandQueueTaskHandler::execute", command);
    }
}

bool CCommandNotify::drain() {
    std::vector<Item> batch;
    while (_takeAll(batch) > 0)
        for (const Item item : batch) {
            _releaseTaken();
            if (item != 0)
                _drop(reinterpret_cast<CommandPtr*>(item));
        }
    return false;
}

void CCommandNotify::_drop(CommandPtr* raw) {
    Holder copy(raw, HolderFree{this});
    try {
        if (copy->get() != nullptr && !copy->unique())
            copy->get()->completeDropped();
        copy.reset();
    } catch (...) {
        _reportCaught("CCommandNotify::drain", nullptr);
    }
}

void CCommandNotify::_log(const CMessage& message) {
    if (_controller == nullptr)
        return;
    CILogger* logger = _controller->loggerRef();
    if (logger != nullptr)
        logger->log(CException::Error, message, 0);
}

void CCommandNotify::_reportCaught(const char* method, const void* object) {
    CCaughtException::report(_controller, QEL_SITE, typeName<decltype(this)>(), method,
                             _task()->name(), object != nullptr ? object : this);
}

} // namespace qel
