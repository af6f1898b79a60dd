// class_a/ace_ext/CPollReactorRegistrationPolicy.h
#pragma once
#include "class_a/ace_ext/CPollReactorHandleSetMgr.h"
#include "class_a/ace_ext/CReactorRegistrationPolicy.h"

#include <memory>

namespace qel {

/// The registration policy of the poll-based reactor: a table of slots, each a handler and the
/// handle it serves, with every registered handle's wait state in the sets' shared event handle
/// set. Descriptor values are not limited; the number of registrations is the table's
/// capacity.
template <class Lock, class HandlerPointer, class HandleSetPointer, class TimerQueuePointer,
          class NotifyPointer>
class CPollReactorRegistrationPolicy
    : public CReactorRegistrationPolicy<Lock, HandlerPointer, HandleSetPointer, TimerQueuePointer,
                                        NotifyPointer> {
    using Base = CReactorRegistrationPolicy<Lock, HandlerPointer, HandleSetPointer,
                                            TimerQueuePointer, NotifyPointer>;

public:
    using Base::ReadySet;
    using Base::SuspendSet;
    using Base::WaitSet;
    using typename Base::HandleSetType;
    using typename Base::TimerQueueType;

    explicit CPollReactorRegistrationPolicy(TimerQueueType* initialTimerQueue = nullptr)
        : Base(initialTimerQueue, true) {
        this->_setManager(std::make_unique<CPollReactorHandleSetMgr>());
    }
    ~CPollReactorRegistrationPolicy() override = default;

    void findHandler(HandlerPointer& handler, ACE_HANDLE handle, int* index = nullptr) override {
        CGuard<Lock> guard(this->_lock);
        if (handleInRange(handle))
            for (size_t slot = 0; slot < this->_entriesInUse; ++slot)
                if (_table[slot].handle == handle) {
                    handler = _table[slot].handler;
                    if (index != nullptr)
                        *index = static_cast<int>(slot);
                    return;
                }
        handler = HandlerPointer();
        errno = ENOENT;
    }

    /// Takes the mask from the suspend and wait sets and the handle's wait state; a handle
    /// left in no part of either set loses its slot. handle_close follows unless the mask has
    /// DONT_CALL, also while other events stay registered.
    int removeHandler(ACE_HANDLE handle, ACE_Reactor_Mask mask) override {
        HandlerPointer handler;
        int slot = -1;
        ACE_HANDLE key;
        {
            HandleSetPointer wait = this->createHandleSetPtr(WaitSet);
            key = wait->keyOf(handle);
        }
        findHandler(handler, key, &slot);
        if (!handler.isValid())
            return -1;
        bool unused;
        {
            HandleSetPointer wait = this->createHandleSetPtr(WaitSet);
            HandleSetPointer suspend = this->createHandleSetPtr(SuspendSet);
            suspend->applyMask(ACE_Reactor::CLR_MASK, mask, key);
            wait->applyMask(ACE_Reactor::CLR_MASK, mask, key);
            this->setHandleSetChanged(true);
            wait->dissociate(handle, mask, slot);
            unused = !wait->isSet(handle) && !suspend->isSet(handle);
        }
        if (unused) {
            HandlerPointer dropped;
            _unbind(dropped, handle, slot);
        }
        if ((mask & ACE_Event_Handler::DONT_CALL) == 0)
            handler->handle_close(handle, mask);
        return 0;
    }

    int usesEventAssociations() const override { return 1; }

    void handlerAt(HandlerPointer& handler, int index) override {
        if (index >= 0 && static_cast<size_t>(index) < _table.size())
            handler = _table[index].handler;
        else
            handler = HandlerPointer();
    }
    ACE_HANDLE handleAt(int index) const override {
        if (index >= 0 && static_cast<size_t>(index) < _table.size())
            return _table[index].handle;
        return ACE_INVALID_HANDLE;
    }

    /// The handle's masks move from the wait set to the suspend set and it waits for nothing.
    int suspendHandler(ACE_HANDLE handle) override {
        HandleSetPointer wait = this->createHandleSetPtr(WaitSet);
        HandleSetPointer suspend = this->createHandleSetPtr(SuspendSet);
        suspend->moveBits(handle, *wait.get());
        wait->dissociate(handle, ACE_Event_Handler::ALL_EVENTS_MASK, -1);
        return 0;
    }
    /// The masks move back and the handle waits for them again.
    int resumeHandler(ACE_HANDLE handle) override {
        HandleSetPointer wait = this->createHandleSetPtr(WaitSet);
        HandleSetPointer suspend = this->createHandleSetPtr(SuspendSet);
        wait->moveBits(handle, *suspend.get());
        const int bits = wait->bits(handle);
        if (CPollReactorEventHandle* eventHandle = _eventHandles()->byKey(handle))
            eventHandle->addMask(static_cast<ACE_Reactor_Mask>(bits));
        return 0;
    }

    int handleInRange(ACE_HANDLE handle) const override {
        if (handle != ACE_INVALID_HANDLE)
            return 1;
        errno = EINVAL;
        return 0;
    }
    int invalidHandle(ACE_HANDLE handle) const override {
        if (handle == ACE_INVALID_HANDLE || handle < 0) {
            errno = EINVAL;
            return 1;
        }
        return 0;
    }

    /// The slot that holds the handle for this handler, else the first free slot before the
    /// entries-in-use count; -1 when neither exists.
    int _findSlot(ACE_HANDLE handle, ACE_Event_Handler* handler) override {
        const size_t n = this->_entriesInUse;
        int freeSlot = -1;
        for (size_t slot = 0; slot < n && slot < _table.size(); ++slot) {
            if (_table[slot].handle == handle)
                return _table[slot].handler.get() == handler ? static_cast<int>(slot) : -1;
            if (freeSlot < 0 && _table[slot].handle == ACE_INVALID_HANDLE)
                freeSlot = static_cast<int>(slot);
        }
        return freeSlot;
    }
    bool _servedByOther(ACE_HANDLE handle, ACE_Event_Handler* handler) const override {
        for (size_t slot = 0; slot < this->_entriesInUse && slot < _table.size(); ++slot)
            if (_table[slot].handle == handle && _table[slot].handler.get() != handler)
                return true;
        return false;
    }
    /// Slot -1 appends; a full table gives -1 with errno ENOMEM.
    int _storeEntry(int slot, ACE_HANDLE handle, ACE_Event_Handler* handler) override {
        if (slot < 0) {
            if (this->_entriesInUse >= this->_capacity || this->_entriesInUse >= _table.size()) {
                errno = ENOMEM;
                return -1;
            }
            slot = static_cast<int>(this->_entriesInUse++);
        }
        Entry& entry = _table[slot];
        entry.handle = handle;
        if (entry.handler.get() != handler)
            entry.handler = HandlerPointer(handler);
        return slot;
    }
    /// A table of `capacity` free entries. The entries-in-use count starts at 1, so that the
    /// free-slot search finds slot 0 first. Process limits are left as they are.
    int _openTable(size_t capacity) override {
        CGuard<Lock> guard(this->_lock);
        this->_capacity = capacity;
        this->_entriesInUse = capacity > 0 ? 1 : 0;
        _table.clear();
        _table.resize(capacity);
        return 0;
    }
    /// The wait set ties the handle to the slot's wait state; a handle that is suspended keeps
    /// the new mask in the suspend set instead.
    void _applyRegisterMask(ACE_HANDLE handle, ACE_Reactor_Mask mask, int slot) override {
        HandleSetPointer wait = this->createHandleSetPtr(WaitSet);
        HandleSetPointer suspend = this->createHandleSetPtr(SuspendSet);
        const ACE_HANDLE key = wait->associate(handle, mask, slot);
        {
            CGuard<Lock> guard(this->_lock);
            _table[slot].handle = key;
        }
        if (suspend->isSet(key)) {
            wait->dissociate(key, mask, slot);
            suspend->applyMask(ACE_Reactor::ADD_MASK, mask, key);
        } else {
            this->setHandleSetChanged(true);
        }
    }
    /// Frees the slot and its wait state; the entries-in-use count drops past trailing free
    /// slots.
    void _unbind(HandlerPointer& handler, ACE_HANDLE, int slot) override {
        CGuard<Lock> guard(this->_lock);
        if (slot < 0 || static_cast<size_t>(slot) >= _table.size())
            return;
        Entry& entry = _table[slot];
        handler = entry.handler;
        entry.handler = HandlerPointer();
        if (_eventHandles()->atSlot(slot) != nullptr)
            _eventHandles()->_deleteEventHandle(slot);
        entry.handle = ACE_INVALID_HANDLE;
        if (static_cast<size_t>(slot) + 1 == this->_entriesInUse) {
            size_t n = this->_entriesInUse;
            while (n > 0 && _table[n - 1].handle == ACE_INVALID_HANDLE)
                --n;
            this->_entriesInUse = n;
        }
    }

protected:
    void _freeTable() override {
        _table.clear();
        this->_entriesInUse = 0;
    }

private:
    struct Entry {
        HandlerPointer handler;
        ACE_HANDLE handle = ACE_INVALID_HANDLE;
    };

    CPollReactorEventHandleSet* _eventHandles() const {
        return static_cast<CPollReactorHandleSetMgr*>(this->manager())->eventHandles();
    }
    std::vector<Entry> _table;
};

} // namespace qel
