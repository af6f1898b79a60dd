// class_b/dhcp/leasecast/CLeasecastTask.h
#pragma once
#include "class_a/ace_ext/CCommandQueueTask.h"
#include "class_a/ace_ext/CSTReactor.h"

#include <ace/Time_Value.h>

#include <chrono>
#include <string>

namespace qel {

/// A leasecast task on one thread: it opens its state, runs its command queue, cancels its
/// timers and closes the state, logging at debug level when it runs and when it has exited. A
/// state that fails to open is reported, closed again, and the start fails.
class CLeasecastTask : public qel::CCommandQueueTask<qel::CSTReactor> {
public:
    /// How long a stop waits in all for the commands queued before it by default, as long as
    /// one wait for the database lock: a host's stop drains both receivers and then the writer,
    /// and what is left undone makes the peers owe a full copy.
    static constexpr int kDrainSeconds = 460;
    /// How long a stop waits in all for the commands queued before it.
    void setDrainLimit(const ACE_Time_Value& limit) { _drainLimit = limit; }
    const ACE_Time_Value& drainLimit() const { return _drainLimit; }

protected:
    /// `running` and `exited` are the texts logged at the thread's start and end.
    CLeasecastTask(CMasterController* controller, const std::string& name, const char* running,
                   const char* exited);

    int _init() final;
    int _body() final;

    /// Opens the state (and schedules the first timer); failures are CExceptions.
    virtual void _open() = 0;
    /// After a failed open and after the loop has ended.
    virtual void _close() = 0;

    /// For a stop from another thread while the task runs: waits until every command queued
    /// before it has run (the loop runs nothing once the stop is set), at most the drain limit.
    /// When the limit passes first, how many commands were left undone is logged and the stop
    /// goes on: a thread held up (on a lock) must not hold it up once per queued command. A
    /// failure is logged. False when commands may have been left undone.
    bool _drain();
    /// Queues the command; while the queue is full a sender on another thread waits for room,
    /// at most the time given. Past that, or once the task stops, the queue's refusal is
    /// thrown; the task's own thread is refused at once.
    void _sendWaiting(CommandPtr command, std::chrono::milliseconds limit);

private:
    const char* _running;
    const char* _exited;
    ACE_Time_Value _drainLimit;
};

} // namespace qel
