// class_a/extended/CCommandNotify.h
#pragma once
#include "class_a/ace_ext/CReactorNotify.h"
#include "class_a/extended/CICommandQueueTaskHandler.h"
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CMessage.h"

#include <vector>

class CMasterController;

namespace qel {

class CICommandQueueTask;

/// A task's command queue: a reactor notification channel whose items are the addresses of
/// heap copies of command pointers, run one at a time on the task's thread. Each wake-up works
/// off every command waiting then, in order, taken under one lock; once the task is told to
/// stop, what is left of the batch goes back to the queue unexecuted. Whoever consumes an item
/// frees its copy. A command that leaves the queue unexecuted (at close, or discarded)
/// completes as a failure, so that nobody waits for it for ever.
class CCommandNotify : public CReactorNotify, public CICommandQueueTaskHandler {
public:
    using CommandPtr = CGeneralPtr<CAsyncCommand>;

    /// Neither is owned; the controller gives the logger and the thread's exception facade.
    CCommandNotify(CMasterController* controller, CICommandQueueTask* task);
    /// Closes the channel, dropping what is still queued.
    ~CCommandNotify() override;

    /// Works off the waiting items on the task thread; always 0.
    int handle_input(ACE_HANDLE handle = ACE_INVALID_HANDLE) override;
    /// Drops every pending command; false.
    bool drain() override;
    void execute(Item item) override;

private:
    /// The batch item at `next`: runs, hands over or drops it, moving `next` past it as soon
    /// as it is consumed; false when it stays at the front of the queue (a bounced command
    /// that the task claims).
    bool _deliver(Item item, size_t& next);
    void _consumed(size_t& next);
    /// Ends the batch: its unworked rest goes back to the queue, or is dropped once the queue
    /// is closed.
    void _returnRest();
    void _log(const CMessage& message);
    /// Frees the queue's copy of a command that will not run: a command nobody else holds goes
    /// with it (its result then fails), one still held elsewhere completes as dropped.
    void _drop(CommandPtr* copy);
    void _reportCaught(const char* method, const void* object);

    CMasterController* _controller;
    // The batch being worked off (its storage kept between wake-ups) and its next item.
    std::vector<Item> _batch;
    size_t _next = 0;
};

} // namespace qel
