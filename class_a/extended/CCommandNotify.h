// class_a/extended/CCommandNotify.h
#pragma once
#include "class_a/ace_ext/CReactorNotify.h"
#include "class_a/extended/CICommandQueueTaskHandler.h"
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CMessage.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qel {

class CMasterController;

class CICommandQueueTask;

/// A task's command queue: a reactor notification channel whose items are the addresses of
/// heap copies of command pointers, run one at a time on the task's thread. Each wake-up works
/// off every command waiting then, in order, taken under one lock; once the task is told to
/// stop, what is left of the batch goes back to the queue unexecuted. Whoever consumes an item
/// frees its copy; the channel keeps the copies it frees (empty) for later items. A command
/// that leaves the queue unexecuted (at close, or discarded) completes as a failure, so that
/// nobody waits for it for ever.
class CCommandNotify : public CReactorNotify, public CICommandQueueTaskHandler {
public:
    using CommandPtr = CGeneralPtr<CAsyncCommand>;

    /// Neither is owned; the controller gives the logger and the thread's exception facade.
    CCommandNotify(CMasterController* controller, CICommandQueueTask* task);
    /// Closes the channel, dropping what is still queued.
    ~CCommandNotify() override;

    /// The item that carries a command: a heap copy of its pointer, reusing one that a command
    /// already run left behind. The channel, or whoever claims the item, frees it (delete).
    Item itemFor(const CommandPtr& command);
    /// As above, taking over the pointer's reference instead of counting another.
    Item itemFor(CommandPtr&& command);
    /// Frees an item that could not be queued.
    void discardItem(Item item);

    /// Works off the waiting items on the task thread; always 0.
    int handle_input(ACE_HANDLE handle = ACE_INVALID_HANDLE) override;
    /// Drops every pending command; false.
    bool drain() override;
    void execute(Item item) override;

private:
    /// Frees an item's copy: the command reference goes now, the copy is kept for reuse.
    struct HolderFree {
        CCommandNotify* channel;
        void operator()(CommandPtr* holder) const { channel->_free(holder); }
    };
    using Holder = std::unique_ptr<CommandPtr, HolderFree>;
    /// How many freed copies wait for reuse at most.
    static constexpr size_t kHolderLimit = 1024;
    /// How long the task thread watches for the next command once a batch is worked off
    /// before it waits on the descriptor: a sender that comes meanwhile writes nothing.
    static constexpr std::chrono::nanoseconds kLinger = std::chrono::microseconds(20);

    void _free(CommandPtr* holder);
    /// Hands the copies freed during a batch to the stock senders draw on.
    void _flushReturned();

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
    // Freed copies of command pointers: the stock senders draw on (under its mutex), and what
    // the thread working off a batch frees meanwhile, handed over once per batch. What senders
    // touch per command and what the task thread touches per command lie on lines apart.
    alignas(64) std::mutex _holderMutex;
    std::vector<CommandPtr*> _holders;
    // The batch being worked off (its storage kept between wake-ups) and its next item.
    alignas(64) std::vector<Item> _batch;
    size_t _next = 0;
    std::vector<CommandPtr*> _returned;
    std::atomic<uint32_t> _batchThread{0};
};

} // namespace qel
