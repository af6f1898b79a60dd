// class_a/standard/CAsyncCommand.h
#pragma once
#include "class_a/standard/CMREvent.h"

#include <cstdint>
#include <mutex>
#include <string>

/// Base of the commands one thread sends to a command-queue task: a name, a description and
/// the state for running a command on one chosen thread of the task. A command's result, where
/// it has one, lives in the subclass.
class CAsyncCommand {
public:
    /// name: "cmd-" + task + "-" + verb.
    CAsyncCommand(std::string name, std::string description);
    CAsyncCommand(const CAsyncCommand&) = delete;
    CAsyncCommand& operator=(const CAsyncCommand&) = delete;
    virtual ~CAsyncCommand();

    /// True when the channel runs the command on the receiving thread without offering it to
    /// the task's own queue first.
    virtual bool isImmediate() const { return false; }
    /// Runs the command on the task thread with that thread's index in the task.
    virtual void execute(int32_t threadIndex) = 0;
    /// Called after execute, also when execute threw; wakes whoever waits for the outcome.
    virtual void complete() = 0;
    /// Called instead of execute and complete when a queue lets go of the command unexecuted
    /// while others still hold it: wakes whoever waits, with the drop as the failure where the
    /// command has a result (CExtAsyncResult::signalDropped). The default calls complete.
    virtual void completeDropped() { complete(); }

    const std::string& name() const { return _name; }
    const std::string& description() const { return _description; }

    /// Ties the command to one thread; other threads may pass it on passes times.
    void setTarget(uint32_t threadId, int32_t passes);
    uint32_t targetThread() const { return _targetThread; }
    /// True when the command is untargeted or the calling thread is its target.
    bool isTargetThread() const;
    /// Whether the receiving thread dispatches the command; a non-target thread counts a pass.
    bool acceptHere();
    bool hasWaiters() const;
    void releaseWaiters();
    /// For a non-target thread: stops counting as a passer and waits for the target's run.
    void waitForTarget();
    int32_t waitingCount() const;
    int32_t remainingPasses() const;

private:
    // No operation locks it twice; a plain mutex costs nothing to make and free, which counts
    // once per command.
    mutable std::mutex _mutex;
    qel::CMREvent _completion;
    bool _targeted = false;
    uint32_t _targetThread = 0;
    int32_t _remainingPasses = 255;
    bool _waited = false;
    int32_t _waiting = 0;
    std::string _name;
    std::string _description;
};
