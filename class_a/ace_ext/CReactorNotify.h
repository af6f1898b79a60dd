// class_a/ace_ext/CReactorNotify.h
#pragma once
#include "class_a/standard/CNRMutex.h"

#include <ace/Event_Handler.h>

#include <cstddef>
#include <cstdint>
#include <deque>

class ACE_Reactor_Impl;

namespace qel {

/// Lets any thread wake a reactor's event loop and hand it a word: a bounded queue inside the
/// process plus a wake-up descriptor (an eventfd) that the reactor watches for input. The
/// descriptor is readable exactly while items are queued. Item 0 is a plain wake-up; a plain
/// channel accepts nothing else (subclasses give other items a meaning).
class CReactorNotify : public ACE_Event_Handler {
public:
    using Item = uintptr_t;
    static constexpr size_t kDefaultCapacity = 65536;

    /// Nothing is opened; at most `capacity` items wait at once.
    explicit CReactorNotify(size_t capacity = kDefaultCapacity);
    /// Closes the channel; a failure while closing is dropped.
    ~CReactorNotify() override;
    CReactorNotify(const CReactorNotify&) = delete;
    CReactorNotify& operator=(const CReactorNotify&) = delete;

    /// Creates the wake-up descriptor and registers it with the reactor for input.
    void open(ACE_Reactor_Impl* reactor);
    /// Queues one item from any thread; returns the item's size (8). A closed, unopened or full
    /// channel refuses it with CExNotifyFull.
    virtual int notify(Item item);
    /// Consumes one item on the reactor's thread; 0 keeps the channel registered.
    int handle_input(ACE_HANDLE handle = ACE_INVALID_HANDLE) override;
    /// The wake-up descriptor, or ACE_INVALID_HANDLE when not open.
    ACE_HANDLE get_handle() const override;
    /// Consumes every pending plain wake-up; always false.
    virtual bool drain();
    /// Unregisters, drains and closes; later items are refused. Safe to call again.
    void close();

    size_t capacity() const;
    /// Takes effect for the next item; items already queued stay.
    void setCapacity(size_t capacity);
    /// The number of items waiting.
    size_t pending() const;

protected:
    /// Consumes the next item.
    Item _readData();
    /// Reads the next item without consuming it; false when none waits.
    bool _peek(Item& item);

private:
    void _createWakeup();
    void _closeWakeup();

    mutable CNRMutex _mutex;
    ACE_Reactor_Impl* _reactor = nullptr;
    int _wakeup = -1;
    bool _closed = false;
    std::deque<Item> _queue;
    size_t _capacity;
};

} // namespace qel
