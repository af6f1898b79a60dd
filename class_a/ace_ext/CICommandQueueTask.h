// class_a/ace_ext/CICommandQueueTask.h
#pragma once
#include "class_a/ace_ext/CReactorNotify.h"
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CGeneralPtr.h"

#include <string>

class ACE_Event_Handler;

namespace qel {

/// A task that runs commands sent from other threads on its own thread.
class CICommandQueueTask {
public:
    using CommandPtr = CGeneralPtr<CAsyncCommand>;

    virtual ~CICommandQueueTask();

    /// Queues the command for the task thread and returns without waiting for it.
    virtual void sendCommand(CommandPtr command) = 0;
    virtual std::string name() const = 0;
    /// Lets the task take over a delivered item (a pointer to a heap CommandPtr) instead of the
    /// channel running it; the base takes nothing.
    virtual bool claimCommand(ACE_Event_Handler* handler, CReactorNotify::Item item);
    /// The calling thread's index in the task.
    virtual int threadIndex() = 0;
    /// True once the task was told to stop: its channel runs no more commands of a batch it
    /// has taken. The base never stops.
    virtual bool stopping() const;
};

} // namespace qel
