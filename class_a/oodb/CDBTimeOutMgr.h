// class_a/oodb/CDBTimeOutMgr.h
#pragma once
#include "class_a/ace_ext/CCommandQueueTask.h"
#include "class_a/ace_ext/CMTReactor.h"

#include <cstdint>
#include <memory>
#include <string>

class ACE_Reactor;

namespace qel {

/// A handle on the process's one timer service for database lock waits: a task named
/// "db-timeout-manager" with one thread and a reactor of its own, started by the first open and
/// stopped by the close that matches the last open. Timers may be scheduled and cancelled from
/// any thread; a cancel waits for a timer that is being dispatched.
class CDBTimeOutMgr {
public:
    using Task = CCommandQueueTask<CMTReactor>;

    static const std::string& taskName();

    CDBTimeOutMgr() = default;
    CDBTimeOutMgr(const CDBTimeOutMgr&) = delete;
    CDBTimeOutMgr& operator=(const CDBTimeOutMgr&) = delete;
    /// Does not close.
    virtual ~CDBTimeOutMgr();

    /// Starts the task when there is none, then counts the open. A task that fails to run is
    /// dropped, so that the next open tries again; the count is not raised.
    void open();
    /// Counts down; the close that reaches 0 stops and deletes the task.
    void close();
    /// The task's reactor; valid between an open and its close.
    ACE_Reactor* reactor() const;

    /// Opens not yet closed, and the threads of the task (0 while closed).
    static int32_t openCount();
    static size_t threadCount();

protected:
    /// The task that open starts.
    virtual std::unique_ptr<Task> _makeTask();
};

} // namespace qel
