// class_a/ace_ext/CCommandQueueTask.h
#pragma once
#include "class_a/ace_ext/CExNotifyFull.h"
#include "class_a/ace_ext/CExQueueFull.h"
#include "class_a/ace_ext/CICommandQueueTask.h"
#include "class_a/ace_ext/CReactorNotify.h"
#include "class_a/ace_ext/CReactorTask.h"
#include "class_a/extended/CCommandNotify.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "platform/ThreadNumber.h"

#include <ace/Reactor.h>
#include <ace/Synch_Traits.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace qel {

/// A reactor task with a command queue: other threads send it commands, which its thread runs
/// one at a time between the reactor's other events. While a thread of the task runs it is
/// registered under the task's name in the controller's task registry.
template <class R, class SYNCH = ACE_NULL_SYNCH>
class CCommandQueueTask : public CReactorTask<R>, public CICommandQueueTask {
public:
    /// The controller (not owned, may be null) gives the registry, the facades and the logger.
    CCommandQueueTask(CMasterController* controller, const std::string& name, int threadCount)
        : CReactorTask<R>(name, threadCount, controller) {}
    /// Stops a thread still running, then closes the queue: commands still in it complete as
    /// failures.
    ~CCommandQueueTask() override {
        this->_stopThreads(false);
        _closeChannel();
    }

    /// Opens the command queue on the task's reactor, then starts the thread.
    int run() override {
        if (!_channel) {
            auto channel = std::make_unique<CCommandNotify>(this->masterController(), this);
            channel->setCapacity(_capacity);
            channel->open(this->reactor()->implementation());
            _channel = std::move(channel);
        }
        return CReactorTask<R>::run();
    }
    /// Stops as the reactor task does; once every thread has left, the queue is closed: the
    /// commands still in it complete as failures and later sends are refused.
    int stop() override {
        const int result = CReactorTask<R>::stop();
        if (!this->isTaskThread() && this->thr_count() == 0)
            _closeChannel();
        return result;
    }

    /// Refused at once with CExQueueFull when the queue is full or closed, or before run.
    void sendCommand(CommandPtr command) override {
        if (!_channel)
            QEL_THROW(CExQueueFull, "CCommandQueueTask::sendCommand",
                      CMessage("Failed to send command '%1' to task '%2'.")
                          << _nameOf(command) << this->taskName(),
                      CMessage("Task is not running."));
        // The item takes over this copy's reference while it waits; whoever takes the item
        // frees it. Until then the command lives, so a refusal can still name it.
        const CAsyncCommand* raw = command.get();
        const CReactorNotify::Item item = _channel->itemFor(std::move(command));
        try {
            _channel->notify(item);
        } catch (const CExNotifyFull&) {
            const std::string name = raw != nullptr ? raw->name() : std::string();
            _channel->discardItem(item);
            QEL_THROW(CExQueueFull, "CCommandQueueTask::sendCommand",
                      CMessage("Failed to send command '%1' to task '%2'.")
                          << name << this->taskName(),
                      CMessage("Command queue overflow."));
        } catch (...) {
            _channel->discardItem(item);
            throw;
        }
    }
    std::string name() const override { return this->taskName(); }
    bool stopping() const override { return CReactorTask<R>::stopping(); }
    using CReactorTask<R>::threadIndex;
    int threadIndex() override { return this->threadIndex(platform::currentThreadNumber()); }

    /// How many commands may wait at once (the default: CReactorNotify::kDefaultCapacity).
    void setQueueCapacity(size_t capacity) {
        _capacity = capacity;
        if (_channel)
            _channel->setCapacity(capacity);
    }
    size_t queueCapacity() const { return _capacity; }
    /// Commands waiting in the queue; 0 before run.
    size_t pendingCommands() const { return _channel ? _channel->pending() : 0; }

protected:
    void _onThreadStart() override {
        CReactorTask<R>::_onThreadStart();
        if (CMasterController* controller = this->masterController())
            controller->taskRegistry()->registerTask(name());
    }
    void _onThreadEnd() override {
        if (CMasterController* controller = this->masterController())
            controller->taskRegistry()->deregisterTask();
    }

private:
    static std::string _nameOf(const CommandPtr& command) {
        const CAsyncCommand* raw = command.get();
        return raw != nullptr ? raw->name() : std::string();
    }

    void _closeChannel() {
        if (!_channel)
            return;
        try {
            _channel->close();
        } catch (...) {
            this->_reportCaught("CCommandQueueTask::stop");
        }
    }

    std::unique_ptr<CCommandNotify> _channel;
    size_t _capacity = CReactorNotify::kDefaultCapacity;
};

} // namespace qel
