// class_a/standard/CAsyncCommand.h
#pragma once
#include "class_a/standard/CMREvent.h"
#include "class_a/standard/CMTOwnerPolicy.h"
#include "class_a/standard/CSTInvasiveOwnerPolicy.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace qel {

/// Base of the commands one thread sends to a command-queue task: a name, a description and
/// the state for running a command on one chosen thread of the task. A command's result, where
/// it has one, lives in the subclass. A command carries the count of the smart pointers that
/// hold it (see the owner policy below), so that making one allocates once.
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
    uint32_t targetThread() const { return _targetThread.load(std::memory_order_relaxed); }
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
    /// How many smart pointers hold the command.
    int32_t referenceCount() const { return _holders.load(std::memory_order_acquire); }

private:
    friend class qel::CSTInvasiveOwnerPolicy<CAsyncCommand>;

    // The count of the invasive owner policy, atomic as holders live on different threads. A
    // new holder needs no ordering; the release that may end the family must see every other
    // holder's use of the command first (acquire-release).
    void addReference() { _holders.fetch_add(1, std::memory_order_relaxed); }
    /// The count after the change.
    int32_t removeReference() { return _holders.fetch_sub(1, std::memory_order_acq_rel) - 1; }

    /// The event that waiters on a targeted command wait for, made at its first use: most
    /// commands are never targeted and never pay for one.
    qel::CMREvent& _completion();

    // Every field is one atomic word, so that no operation needs a lock and a command stays
    // small: one is made and freed per command sent. The target is stored before the flag that
    // publishes it.
    std::atomic<qel::CMREvent*> _event{nullptr};
    std::atomic<uint32_t> _targetThread{0};
    std::atomic<int32_t> _remainingPasses{255};
    std::atomic<int32_t> _waiting{0};
    std::atomic<int32_t> _holders{0}; // the smart pointers that hold the command
    std::atomic<bool> _targeted{false};
    std::atomic<bool> _waited{false};
    std::string _name;
    std::string _description;
};

/// The owner policy of smart pointers to commands is the invasive one: each command is made and
/// freed once per send, and a count block of its own would double that. The command's count is
/// atomic, so holders on different threads share it as they share a locked count, also one made
/// from its raw pointer; the holder that brings it to 0 deletes the command.
template <>
class CMTOwnerPolicy<CAsyncCommand> : public CSTInvasiveOwnerPolicy<CAsyncCommand> {
    using Invasive = CSTInvasiveOwnerPolicy<CAsyncCommand>;

public:
    using Invasive::Invasive;
    CMTOwnerPolicy& operator=(CAsyncCommand* pointee) {
        Invasive::operator=(pointee);
        return *this;
    }

    /// The shared count; 0 without a command.
    int32_t count() const { return _pointee != nullptr ? _pointee->referenceCount() : 0; }
    /// True for the last holder.
    bool unique() const { return count() == 1; }
};

} // namespace qel
