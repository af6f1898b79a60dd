// class_a/ace_ext/CReactorRegistrationPolicy.h
#pragma once
#include "class_a/ace_ext/CReactorHandleSetMgr.h"
#include "class_a/ace_ext/CReactorNotify.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CGuard.h"

#include <ace/Event_Handler.h>
#include <ace/Guard_T.h>
#include <ace/Reactor.h>
#include <ace/Sig_Handler.h>
#include <ace/Timer_Heap.h>
#include <ace/Timer_Queue.h>
#include <ace/Timer_Queue_T.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace qel {

/// The reactor's memory: which handler serves which handle for which events, the wait, suspend
/// and ready handle sets, the timer queue, the signal handler and the reactor's notification
/// channel. This generic form keeps handlers in a table indexed by the handle itself; the
/// poll-based subclass, the one the reactor uses, keeps a slot table of its own.
///
/// Lock serialises table changes and look-ups, the timer-queue and signal-handler replacement
/// and the requeue position (a no-op token for single-thread reactors). The pointer types
/// decide what an access through them locks.
template <class Lock, class HandlerPointer, class HandleSetPointer, class TimerQueuePointer,
          class NotifyPointer>
class CReactorRegistrationPolicy {
public:
    using LockType = Lock;
    using HandlerPointerType = HandlerPointer;
    using HandleSetPointerType = HandleSetPointer;
    using TimerQueuePointerType = TimerQueuePointer;
    using NotifyPointerType = NotifyPointer;
    using HandleSetType =
        std::remove_pointer_t<decltype(std::declval<const HandleSetPointer&>().get())>;
    using TimerQueueType =
        std::remove_pointer_t<decltype(std::declval<const TimerQueuePointer&>().get())>;
    using NotifyType = std::remove_pointer_t<decltype(std::declval<const NotifyPointer&>().get())>;

    /// Handle-set pointer types for createHandleSetPtr.
    enum SetType : int { WaitSet = 0, SuspendSet = 1, ReadySet = 2 };

    /// The initial timer queue (null in the system) is used by open when it is given none; the
    /// generic form makes its handle-set manager here, the subclass passes `poll` and makes its
    /// own.
    explicit CReactorRegistrationPolicy(TimerQueueType* initialTimerQueue, bool poll = false)
        : _initialTimerQueue(initialTimerQueue) {
        if (!poll) {
            _manager = std::make_unique<CReactorHandleSetMgr>();
            _manager->createHandleSets();
        }
    }
    virtual ~CReactorRegistrationPolicy() {
        // The channel may still unregister itself, so it goes before the sets.
        try {
            _deleteNotify();
        } catch (...) {
            // Nobody to report to while tearing down.
        }
        _notify = NotifyPointer();
        _manager.reset();
        _setSigHandler(nullptr, false);
        _timerQueue = TimerQueuePointer();
        _ownedTimerQueue.reset();
    }
    CReactorRegistrationPolicy(const CReactorRegistrationPolicy&) = delete;
    CReactorRegistrationPolicy& operator=(const CReactorRegistrationPolicy&) = delete;

    /// Registers a plain event object; the generic form has none.
    virtual int bind(ACE_Event_Handler*, ACE_HANDLE) {
        QEL_THROW(CException, "CReactorRegistrationPolicy::bind",
                  CMessage("Invalid bind to reactor."), CMessage("Method is deprecated."));
    }

    /// Handle -1 takes the handler's own handle. 0, or -1 with errno EINVAL for an invalid
    /// handle (or no handler) and EEXIST for a handle that another handler serves; the same
    /// handler adds the mask to its registration.
    virtual int registerHandler(ACE_HANDLE handle, ACE_Event_Handler* handler,
                                ACE_Reactor_Mask mask) {
        if (handler == nullptr) {
            errno = EINVAL;
            return -1;
        }
        if (handle == ACE_INVALID_HANDLE)
            handle = handler->get_handle();
        if (invalidHandle(handle))
            return -1;
        int slot;
        {
            CGuard<Lock> guard(_lock);
            if (_servedByOther(handle, handler)) {
                errno = EEXIST;
                return -1;
            }
            slot = _storeEntry(_findSlot(handle, handler), handle, handler);
        }
        if (slot < 0)
            return -1;
        _applyRegisterMask(handle, mask, slot);
        return 0;
    }

    /// The handle's handler (and its slot in `index`); an empty pointer and errno ENOENT when
    /// none is registered.
    virtual void findHandler(HandlerPointer& handler, ACE_HANDLE handle, int* index = nullptr) {
        CGuard<Lock> guard(_lock);
        if (handleInRange(handle) && _handlers[handle].isValid()) {
            handler = _handlers[handle];
            if (index != nullptr)
                *index = handle;
            return;
        }
        handler = HandlerPointer();
        errno = ENOENT;
    }

    /// Takes the mask away; a handle left with no events is unregistered. handle_close follows
    /// unless the mask has DONT_CALL. -1 when the handle has no handler.
    virtual int removeHandler(ACE_HANDLE handle, ACE_Reactor_Mask mask) {
        HandlerPointer handler;
        int slot = -1;
        findHandler(handler, handle, &slot);
        if (!handler.isValid())
            return -1;
        bool unused;
        {
            HandleSetPointer wait = createHandleSetPtr(WaitSet);
            HandleSetPointer suspend = createHandleSetPtr(SuspendSet);
            suspend->applyMask(ACE_Reactor::CLR_MASK, mask, handle);
            wait->applyMask(ACE_Reactor::CLR_MASK, mask, handle);
            unused = !wait->isSet(handle) && !suspend->isSet(handle);
        }
        setHandleSetChanged(true);
        if (unused) {
            HandlerPointer dropped;
            _unbind(dropped, handle, slot);
        }
        if ((mask & ACE_Event_Handler::DONT_CALL) == 0)
            handler->handle_close(handle, mask);
        return 0;
    }

    virtual int usesEventAssociations() const { return 0; }

    /// Removes every handler with ALL_EVENTS_MASK (each gets handle_close) and frees the table.
    virtual int close() {
        std::vector<ACE_HANDLE> handles;
        {
            CGuard<Lock> guard(_lock);
            for (size_t slot = 0; slot < _entriesInUse; ++slot) {
                HandlerPointer handler;
                handlerAt(handler, static_cast<int>(slot));
                if (handler.isValid())
                    handles.push_back(handleAt(static_cast<int>(slot)));
            }
        }
        for (const ACE_HANDLE handle : handles)
            removeHandler(handle, ACE_Event_Handler::ALL_EVENTS_MASK);
        CGuard<Lock> guard(_lock);
        _freeTable();
        return 0;
    }

    /// A copy of the entry's handler pointer (empty for a free or unknown entry).
    virtual void handlerAt(HandlerPointer& handler, int index) {
        if (index >= 0 && static_cast<size_t>(index) < _handlers.size())
            handler = _handlers[index];
        else
            handler = HandlerPointer();
    }
    /// The entry's handle; the generic table is indexed by the handle.
    virtual ACE_HANDLE handleAt(int index) const { return index; }

    /// The handle's masks move from the wait set to the suspend set; unregistered handles are
    /// left alone.
    virtual int suspendHandler(ACE_HANDLE handle) {
        HandleSetPointer wait = createHandleSetPtr(WaitSet);
        HandleSetPointer suspend = createHandleSetPtr(SuspendSet);
        suspend->moveBits(handle, *wait.get());
        return 0;
    }
    virtual int resumeHandler(ACE_HANDLE handle) {
        HandleSetPointer wait = createHandleSetPtr(WaitSet);
        HandleSetPointer suspend = createHandleSetPtr(SuspendSet);
        wait->moveBits(handle, *suspend.get());
        return 0;
    }

    /// 1, or 0 with errno EINVAL.
    virtual int handleInRange(ACE_HANDLE handle) const {
        if (handle >= 0 && static_cast<size_t>(handle) < _entriesInUse)
            return 1;
        errno = EINVAL;
        return 0;
    }
    /// 0, or 1 with errno EINVAL.
    virtual int invalidHandle(ACE_HANDLE handle) const {
        if (handle == ACE_INVALID_HANDLE || handle < 0 ||
            static_cast<size_t>(handle) >= _capacity) {
            errno = EINVAL;
            return 1;
        }
        return 0;
    }

    /// True when another handler serves the handle already (called under the lock).
    virtual bool _servedByOther(ACE_HANDLE handle, ACE_Event_Handler* handler) const {
        return handle >= 0 && static_cast<size_t>(handle) < _handlers.size() &&
               _handlers[handle].isValid() && _handlers[handle].get() != handler;
    }
    virtual int _findSlot(ACE_HANDLE handle, ACE_Event_Handler*) { return handle; }
    virtual int _storeEntry(int slot, ACE_HANDLE, ACE_Event_Handler* handler) {
        if (slot < 0 || static_cast<size_t>(slot) >= _handlers.size()) {
            errno = ENOMEM;
            return -1;
        }
        _handlers[slot] = HandlerPointer(handler);
        if (static_cast<size_t>(slot) >= _entriesInUse)
            _entriesInUse = static_cast<size_t>(slot) + 1;
        return slot;
    }
    virtual int _openTable(size_t capacity) {
        CGuard<Lock> guard(_lock);
        _capacity = capacity;
        _entriesInUse = 0;
        _handlers.assign(capacity, HandlerPointer());
        return 0;
    }
    /// Makes the owned notification channel and points `notify` at it.
    virtual void _createNotify(NotifyPointer& notify) {
        _ownedNotify = std::make_unique<NotifyType>();
        notify = NotifyPointer(_ownedNotify.get());
    }
    /// Closes and deletes the owned notification channel.
    virtual void _deleteNotify() {
        if (!_ownedNotify)
            return;
        std::unique_ptr<NotifyType> doomed = std::move(_ownedNotify);
        _notify = NotifyPointer();
        doomed->close();
    }
    virtual void _applyRegisterMask(ACE_HANDLE handle, ACE_Reactor_Mask mask, int) {
        bool suspended;
        {
            HandleSetPointer suspend = createHandleSetPtr(SuspendSet);
            suspended = suspend->isSet(handle);
            if (suspended)
                suspend->applyMask(ACE_Reactor::ADD_MASK, mask, handle);
        }
        if (!suspended) {
            HandleSetPointer wait = createHandleSetPtr(WaitSet);
            wait->applyMask(ACE_Reactor::ADD_MASK, mask, handle);
            setHandleSetChanged(true);
        }
    }
    /// Empties the entry; the entries-in-use count drops past trailing free entries.
    virtual void _unbind(HandlerPointer& handler, ACE_HANDLE handle, int) {
        CGuard<Lock> guard(_lock);
        if (handle < 0 || static_cast<size_t>(handle) >= _handlers.size())
            return;
        handler = _handlers[handle];
        _handlers[handle] = HandlerPointer();
        while (_entriesInUse > 0 && !_handlers[_entriesInUse - 1].isValid())
            --_entriesInUse;
    }

    /// Timer queue, a fresh notification channel, signal handler and a table of `size`
    /// entries; the table's result.
    int open(size_t size, ACE_Sig_Handler* sigHandler, TimerQueueType* timerQueue) {
        setTimerQueue(timerQueue != nullptr ? timerQueue : _initialTimerQueue);
        _deleteNotify();
        NotifyPointer notify;
        _createNotify(notify);
        _notify = notify;
        setSigHandler(sigHandler);
        return _openTable(size);
    }

    /// Uses the given queue (not owned), or a new timer heap that the policy owns.
    void setTimerQueue(TimerQueueType* timerQueue) {
        CGuard<Lock> guard(_lock);
        _timerQueue = TimerQueuePointer();
        _ownedTimerQueue.reset();
        if (timerQueue != nullptr) {
            _timerQueue = TimerQueuePointer(timerQueue);
        } else {
            _ownedTimerQueue = std::make_unique<ACE_Timer_Heap>();
            _timerQueue = TimerQueuePointer(_ownedTimerQueue.get());
        }
    }
    /// Uses the given handler (not owned), or a new one that the policy owns.
    void setSigHandler(ACE_Sig_Handler* sigHandler) {
        CGuard<Lock> guard(_lock);
        if (sigHandler != nullptr)
            _setSigHandler(sigHandler, false);
        else
            _setSigHandler(new ACE_Sig_Handler, true);
    }

    /// Copies the ready set into `set`; the number of handles in its parts.
    int anyReady(CReactorHandleSet& set) {
        HandleSetPointer ready = createHandleSetPtr(ReadySet);
        set.copyFrom(*ready.get());
        return static_cast<int>(set.count());
    }

    /// The timers whose expiry is not later than the queue's time; nothing is expired. A queue
    /// of ACE's recursively locked kind (the reactor's own heap) is walked under its lock, as
    /// other threads may schedule meanwhile.
    int countDueTimers() {
        TimerQueuePointer queue = timerQueuePointer();
        if (!queue.isValid())
            return 0;
        auto proxy = queue.operator->();
        TimerQueueType* q = proxy.operator->();
        using LockedQueue =
            ACE_Timer_Queue_T<ACE_Event_Handler*, ACE_Event_Handler_Handle_Timeout_Upcall,
                              ACE_SYNCH_RECURSIVE_MUTEX>;
        if (auto* locked = dynamic_cast<LockedQueue*>(q)) {
            ACE_GUARD_RETURN(ACE_SYNCH_RECURSIVE_MUTEX, guard, locked->mutex(), 0);
            return _countDue(*q);
        }
        return _countDue(*q);
    }

    /// A pointer to the wait (0), suspend (1) or ready (2) set.
    HandleSetPointer createHandleSetPtr(int type) const {
        CReactorHandleSet* set = nullptr;
        switch (type) {
        case WaitSet:
            set = _manager->waitSet();
            break;
        case SuspendSet:
            set = _manager->suspendSet();
            break;
        case ReadySet:
            set = _manager->readySet();
            break;
        default:
            QEL_THROW(CException, "CReactorRegistrationPolicy::createHandleSetPtr",
                      CMessage("Failed to create reactor handle set."),
                      CMessage("Invalid descriptor set type."));
        }
        return HandleSetPointer(static_cast<HandleSetType*>(set));
    }

    /// 0 and the handler when the handle is registered and waited on for every part the mask
    /// selects; otherwise -1.
    int handlerFor(ACE_HANDLE handle, ACE_Reactor_Mask mask, HandlerPointer& handler) {
        HandlerPointer found;
        findHandler(found, handle);
        if (!found.isValid())
            return -1;
        {
            HandleSetPointer wait = createHandleSetPtr(WaitSet);
            if (!wait->isSetForMask(handle, mask))
                return -1;
        }
        handler = found;
        return 0;
    }

    bool handleSetChanged() const { return _handleSetChanged; }
    void setHandleSetChanged(bool changed) { _handleSetChanged = changed; }

    int requeuePosition() {
        CGuard<Lock> guard(_lock);
        return _requeuePosition;
    }
    void requeuePosition(int position) {
        CGuard<Lock> guard(_lock);
        _requeuePosition = position;
    }

    TimerQueuePointer timerQueuePointer() {
        CGuard<Lock> guard(_lock);
        return _timerQueue;
    }
    NotifyPointer notifyPointer() const { return _notify; }
    ACE_Sig_Handler* sigHandler() const { return _sigHandler; }
    CReactorHandleSetMgr* manager() const { return _manager.get(); }
    size_t entriesInUse() const { return _entriesInUse; }
    size_t capacity() const { return _capacity; }
    Lock& lock() { return _lock; }

protected:
    /// For subclasses that bring their own manager (and sets).
    void _setManager(std::unique_ptr<CReactorHandleSetMgr> manager) {
        _manager = std::move(manager);
        _manager->createHandleSets();
    }
    virtual void _freeTable() {
        _handlers.clear();
        _entriesInUse = 0;
    }

    Lock _lock;
    size_t _entriesInUse = 0;
    size_t _capacity = 0;

private:
    static int _countDue(TimerQueueType& q) {
        const ACE_Time_Value now = q.gettimeofday();
        int due = 0;
        auto& it = q.iter();
        for (it.first(); !it.isdone(); it.next())
            if (it.item()->get_timer_value() <= now)
                ++due;
        return due;
    }

    void _setSigHandler(ACE_Sig_Handler* sigHandler, bool owned) {
        if (_ownsSigHandler)
            delete _sigHandler;
        _sigHandler = sigHandler;
        _ownsSigHandler = owned && sigHandler != nullptr;
    }

    std::unique_ptr<CReactorHandleSetMgr> _manager;
    bool _handleSetChanged = false;
    std::vector<HandlerPointer> _handlers;
    TimerQueuePointer _timerQueue;
    NotifyPointer _notify;
    ACE_Sig_Handler* _sigHandler = nullptr;
    int _requeuePosition = -1;
    TimerQueueType* _initialTimerQueue;
    std::unique_ptr<TimerQueueType> _ownedTimerQueue;
    std::unique_ptr<NotifyType> _ownedNotify;
    bool _ownsSigHandler = false;
};

} // namespace qel
