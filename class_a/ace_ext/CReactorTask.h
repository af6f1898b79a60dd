// class_a/ace_ext/CReactorTask.h
#pragma once
#include "class_a/ace_ext/CCaughtException.h"
#include "class_a/ace_ext/CExNotifyFull.h"
#include "class_a/ace_ext/CTask.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <ace/Log_Msg.h>
#include <ace/OS_NS_sys_time.h>
#include <ace/Reactor.h>
#include <ace/Thread.h>
#include <ace/Time_Value.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace qel {

/// A task with a reactor of its own (implementation R) whose thread runs the reactor's event
/// loop until stop. What escapes a dispatch is handed to the thread's exception facade (when
/// the task has a controller) and the loop goes on.
template <class R>
class CReactorTask : public CTask<ACE_NULL_SYNCH> {
public:
    /// The controller (not owned, may be null) receives what the thread catches.
    CReactorTask(const std::string& name, int threadCount, CMasterController* controller = nullptr)
        : CTask<ACE_NULL_SYNCH>(name, threadCount), _controller(controller) {
        auto implementation = std::make_unique<R>();
        _reactor = std::make_unique<ACE_Reactor>(implementation.get(), true);
        implementation.release(); // the reactor deletes it
        this->reactor(_reactor.get());
    }
    /// Stops a thread still running (without a limit on the wait), then closes the reactor.
    ~CReactorTask() override {
        _stopThreads(false);
        if (_reactor) {
            _reactor->close();
            _reactor.reset();
        }
        this->reactor(static_cast<ACE_Reactor*>(nullptr));
    }

    /// Ends the event loop and waits for the threads in rounds: each round wakes every thread
    /// left and waits up to the round's length. When threads are still running after the
    /// allowed rounds, that is logged and stop returns. Called on a task thread it only ends
    /// the loop once the current dispatch returns. Returns the start status.
    int stop() override {
        _stopFlag.store(true);
        if (!isTaskThread())
            _stopThreads(true);
        return status();
    }

    /// Rounds that stop waits for (at least 1) and the length of a round.
    void setStopRounds(int rounds, const ACE_Time_Value& roundLength = ACE_Time_Value(2, 0)) {
        _stopRounds = rounds > 0 ? rounds : 1;
        _roundLength = roundLength;
    }
    bool stopping() const { return _stopFlag.load(); }
    CMasterController* masterController() const { return _controller; }

protected:
    int _body() override {
        _eventLoop(nullptr);
        return status();
    }

    /// Dispatches until the stop flag is set, each dispatch waiting at most maxWait (null: no
    /// limit); the last dispatch's result. The flag is tested after each dispatch.
    virtual int _eventLoop(const ACE_Time_Value* maxWait) {
        _reactor->owner(ACE_Thread::self());
        int result = 0;
        while (!_stopFlag.load()) {
            try {
                if (maxWait != nullptr) {
                    ACE_Time_Value left = *maxWait;
                    result = _reactor->handle_events(&left);
                } else {
                    result = _reactor->handle_events();
                }
            } catch (...) {
                _reportCaught("CReactorTask::_eventLoop");
            }
        }
        return result;
    }

    void _reportCaught(const char* method) override {
        CCaughtException::report(_controller, QEL_SITE, typeName<decltype(this)>(), method,
                                 taskName(), this);
    }

    /// Logs that threads outlived the stop rounds, after waiting that long.
    virtual void _reportStopTimeout(int64_t milliseconds) {
        CMessage message("Task '%1' did not stop within %2 milliseconds.");
        message << taskName() << static_cast<uint32_t>(milliseconds);
        CILogger* logger = _controller != nullptr ? _controller->logger() : nullptr;
        if (logger != nullptr) {
            try {
                logger->log(CException::Error, message, 0);
            } catch (...) {
                // Nothing else can take the message.
            }
        } else {
            ACE_ERROR((LM_ERROR, ACE_TEXT("%C\n"), message.text().c_str()));
        }
    }

    /// Sets the stop flag, wakes the threads and waits for them: a bounded number of rounds
    /// (then logs and returns) or, unbounded, logging each time that number has passed.
    void _stopThreads(bool bounded) {
        _stopFlag.store(true);
        if (!_reactor)
            return;
        size_t left = this->thr_count();
        int rounds = 0;
        while (left > 0) {
            for (size_t i = 0; i < left; ++i) {
                try {
                    _reactor->notify(nullptr, ACE_Event_Handler::EXCEPT_MASK, nullptr);
                } catch (const CExNotifyFull&) {
                    // A full channel wakes the loop anyway.
                }
            }
            const ACE_Time_Value deadline = ACE_OS::gettimeofday() + _roundLength;
            _waitForThreads(&deadline);
            left = this->thr_count();
            if (left > 0 && ++rounds % _stopRounds == 0) {
                _reportStopTimeout(static_cast<int64_t>(rounds) * _roundLength.msec());
                if (bounded)
                    return;
            }
        }
        // Joins what has ended, so that nothing is left for the thread manager.
        _waitForThreads(nullptr);
    }

private:
    CMasterController* _controller;
    std::unique_ptr<ACE_Reactor> _reactor;
    std::atomic<bool> _stopFlag{false};
    int _stopRounds = 15;
    ACE_Time_Value _roundLength{2, 0};
};

} // namespace qel
