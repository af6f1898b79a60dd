// class_a/ace_ext/CTask.h
#pragma once
#include "class_a/ace_ext/CITask.h"
#include "class_a/standard/CAtomicLong.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CGuard.h"
#include "class_a/standard/CMREvent.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CNRMutex.h"
#include "platform/ThreadNumber.h"

#include <ace/Task_T.h>
#include <ace/Thread_Manager.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace qel {

/// A named task owning its threads: the start handshake (run returns once the first thread's
/// _init has answered), a table of the threads' numbers, and hooks around each thread's life.
/// Subclasses give it its work (_body) and the way to end it (stop).
template <class SYNCH>
class CTask : public CITask, public ACE_Task<SYNCH> {
public:
    /// threadCount sizes the thread table; run starts one thread.
    CTask(const std::string& name, int threadCount)
        : _threadManager(std::make_unique<ACE_Thread_Manager>()),
          _threadCount(threadCount > 0 ? threadCount : 1),
          _threads(std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(_threadCount))),
          _nextIndex(-1), _name(name) {
        for (int i = 0; i < _threadCount; ++i)
            _threads[static_cast<size_t>(i)].store(0);
        this->thr_mgr(_threadManager.get());
    }
    /// Waits, without limit, for the threads still running.
    ~CTask() override {
        _threadManager->close();
        this->thr_mgr(nullptr);
    }
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    /// Starts the thread and waits until its start-up has answered; a task runs once. A failure
    /// thrown by the first thread's start-up hooks is thrown again here after the thread ended.
    int run() override {
        CGuard<CNRMutex> once(_runMutex);
        if (_running.load())
            QEL_THROW(CException, "CTask::run", CMessage("Failed to start task."),
                      CMessage("Task is already running."));
        if (_activate() == -1)
            QEL_THROW_SYSTEM(CException, "CTask::run", CMessage("Failed to start task."), errno);
        _startEvent.wait();
        if (_startStatus.load() != 0) {
            this->wait();
            if (_startFailure) {
                std::exception_ptr failure = _startFailure;
                _startFailure = nullptr;
                std::rethrow_exception(failure);
            }
        }
        return _startStatus.load();
    }
    int status() override { return _startStatus.load(); }

    /// The index (0..count-1) of the thread number in the task's table.
    int threadIndex(uint32_t threadId) const {
        if (threadId != 0)
            for (int i = 0; i < _threadCount; ++i)
                if (_threads[static_cast<size_t>(i)].load() == threadId)
                    return i;
        QEL_THROW(CException, "CTask::threadIndex",
                  CMessage("Failed to find index for thread %1 in task '%2'.")
                      << static_cast<int32_t>(threadId) << _name,
                  CMessage("No such index."));
    }
    /// True on the thread that got index 0.
    bool isFirstThread() const { return _threads[0].load() == platform::currentThreadNumber(); }
    /// True on any of the task's own threads.
    bool isTaskThread() const {
        const uint32_t self = platform::currentThreadNumber();
        for (int i = 0; i < _threadCount; ++i)
            if (_threads[static_cast<size_t>(i)].load() == self)
                return true;
        return false;
    }
    /// Set once the first thread has started successfully; never cleared.
    bool isRunning() const { return _running.load(); }
    const std::string& taskName() const { return _name; }
    int threadCount() const { return _threadCount; }

protected:
    int _init() override { return 0; }
    /// Records the calling thread in the table.
    virtual void _onThreadStart() {
        const int32_t index = _nextIndex.increment();
        if (index >= 0 && index < _threadCount)
            _threads[static_cast<size_t>(index)].store(platform::currentThreadNumber());
    }
    virtual void _onThreadEnd() {}
    /// Starts one thread (named apart from ACE's activate, which it would hide).
    virtual int _activate() {
        return ACE_Task_Base::activate(THR_NEW_LWP | THR_JOINABLE | THR_INHERIT_SCHED, 1);
    }
    /// Called inside a catch block on a task thread for what escaped a hook or the body; the
    /// thread then goes on (or ends normally). Must not throw.
    virtual void _reportCaught(const char* /*method*/) {}

    /// The thread's entry: start handshake, body, end hook.
    int svc() override {
        bool started = false;
        {
            CGuard<CNRMutex> guard(_startMutex);
            if (_startStatus.load() != 0)
                return 0;
            try {
                _onThreadStart();
                started = true;
                if (isFirstThread())
                    _startStatus.store(_init());
                else
                    _init();
            } catch (...) {
                if (isFirstThread() || !started) {
                    _startFailure = std::current_exception();
                    _startStatus.store(-1);
                } else {
                    _reportCaught("CTask::svc");
                }
            }
            // Set before run() can return, so that a second run() always sees it.
            if (_startStatus.load() == 0)
                _running.store(true);
            _startEvent.signal();
            if (_startStatus.load() != 0) {
                if (started)
                    _endThread();
                return 0;
            }
        }
        int result = 0;
        try {
            result = _body();
        } catch (...) {
            _reportCaught("CTask::svc");
        }
        _endThread();
        return result;
    }

    /// Waits for every thread of the task, at most until the absolute deadline (null: no
    /// limit); 0 when none is left.
    int _waitForThreads(const ACE_Time_Value* deadline) {
        return _threadManager->wait(deadline, false, true);
    }

private:
    void _endThread() {
        try {
            _onThreadEnd();
        } catch (...) {
            _reportCaught("CTask::svc");
        }
    }

    std::unique_ptr<ACE_Thread_Manager> _threadManager;
    const int _threadCount;
    std::atomic<int> _startStatus{0};
    CMREvent _startEvent;
    CNRMutex _startMutex;
    CNRMutex _runMutex;
    std::atomic<bool> _running{false};
    std::unique_ptr<std::atomic<uint32_t>[]> _threads;
    CAtomicLong _nextIndex;
    std::exception_ptr _startFailure;
    std::string _name;
};

} // namespace qel
