// class_a/ace_ext/CReactorNotify.h
#pragma once
#include <ace/Event_Handler.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class ACE_Reactor_Impl;

namespace qel {

/// Lets any thread wake a reactor's event loop and hand it a word: a bounded queue inside the
/// process plus a wake-up descriptor (an eventfd) that the reactor watches for input. The
/// descriptor is readable exactly while items are queued. Item 0 is a plain wake-up; a plain
/// channel accepts nothing else (subclasses give other items a meaning). A subclass may take
/// every waiting item under one lock (_takeAll); what it took counts against the capacity
/// until it releases each item, so that the bound holds while a batch is worked off. A
/// subclass that works batches off on the reactor thread may instead keep the wake-up while it
/// works (_takeBatch, _endBatch): senders then write nothing to the descriptor, which stays
/// readable until the thread finds the queue empty at the end of a batch.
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
    /// The number of items waiting, taken batches' unreleased items included.
    size_t pending() const;

protected:
    /// Consumes the next item.
    Item _readData();
    /// Reads the next item without consuming it; false when none waits.
    bool _peek(Item& item);
    /// Moves every queued item, in order, into `batch` (emptied first; its storage is kept for
    /// the queue's reuse); the descriptor stops being readable. Each item still counts as
    /// pending until _releaseTaken or _putBack. Returns the number taken.
    size_t _takeAll(std::vector<Item>& batch);
    /// One taken item left the channel (it runs or is dropped now).
    void _releaseTaken();
    /// Returns `count` taken, unreleased items to the front of the queue, in order. False when
    /// the channel was closed meanwhile: the items are then released and the caller's to free.
    bool _putBack(const Item* items, size_t count);
    /// As _takeAll, but the wake-up stays: the descriptor stays readable and senders do not
    /// write to it until _endBatch, which the caller owes once the batch is worked off.
    size_t _takeBatch(std::vector<Item>& batch);
    /// Ends a batch taken with _takeBatch. Items queued meanwhile keep the descriptor readable
    /// for the next call; on an empty queue the thread first watches for a sender for up to
    /// `linger` (a sender that finds it awake writes nothing), then lets the descriptor go.
    void _endBatch(std::chrono::nanoseconds linger);

private:
    void _createWakeup();
    void _closeWakeup();
    /// The items queued; the caller holds the mutex.
    size_t _queuedLocked() const { return _queue.size() - _head; }
    /// Makes the descriptor readable. 0, or the error number.
    static int _signal(int fd);
    /// Takes a queued item out again; false when it is no longer queued.
    bool _withdraw(Item item);
    /// Consumes the descriptor's readiness; the caller holds the mutex. 0, or the error number.
    int _unsignalLocked();

    /// Moves the queued items into `batch` (empty) and counts them as taken; the caller holds
    /// the mutex.
    void _moveQueuedLocked(std::vector<Item>& batch);
    /// Takes back the wake-up: the descriptor's readiness is consumed and the next item writes
    /// it again; the caller holds the mutex. 0, or the error number.
    int _disarmLocked();

    // Never taken twice by one thread; a plain mutex.
    mutable std::mutex _mutex;
    ACE_Reactor_Impl* _reactor = nullptr;
    int _wakeup = -1;
    bool _closed = false;
    // Set by the sender that writes the descriptor (it writes after the lock) and cleared only
    // where the reactor thread consumes the readiness (under the lock): while it is set, no
    // sender writes, and the descriptor is, or is about to be, readable.
    bool _armed = false;
    // Items from _head on are queued; consumed ones before it are dropped when the queue
    // empties, so that neither end costs more than a step.
    std::vector<Item> _queue;
    size_t _head = 0;
    static constexpr size_t kCompactAfter = 1024;
    // At least the taken, unreleased items (exact after each take and put-back), so that a
    // sender reads the count the reactor thread changes per item only near the capacity.
    size_t _takenBound = 0;
    std::atomic<int> _signalling{0}; // senders writing to the descriptor now
    size_t _capacity;
    std::atomic<size_t> _queuedNow{0}; // the queued count, for a lingering reactor thread
    // On a line of its own: the reactor thread changes it per item, senders seldom read it.
    alignas(64) std::atomic<size_t> _taken{0};
    char _takenLine[64 - sizeof(std::atomic<size_t>)] = {};
};

} // namespace qel
