// class_a/ace_ext/CReactorDispatchPolicy.h
#pragma once
#include "class_a/ace_ext/CReactorDispatchCmd.h"
#include "class_a/ace_ext/CReactorDispatchIOSetCmd.h"
#include "class_a/ace_ext/CReactorHandleSet.h"
#include "class_a/standard/CException.h"

#include <ace/Event_Handler.h>
#include <ace/Sig_Handler.h>
#include <ace/Time_Value.h>

#include <memory>
#include <vector>

namespace qel {

/// Runs what a wait found: the due timers, then the ready handles by write, exception and read
/// part, each through its handler's upcall. The order is a chain of command objects built
/// once. A dispatch call repeats passes while active items remain and something changes; it
/// stops early once a handler changes the registrations. Timers expire in the first pass
/// only, against the time the call started: an interval timer whose handler outlasts its
/// interval fires once per call, so it delays its next firing instead of holding the loop.
template <class R>
class CReactorDispatchPolicy {
public:
    using DispatchSetType = typename R::HandleSetType;
    using HandlerPointer = typename R::HandlerPointerType;
    using Upcall = int (ACE_Event_Handler::*)(ACE_HANDLE);

    /// The registration policy is not owned.
    explicit CReactorDispatchPolicy(R* registration) : _registration(registration) {
        using Self = CReactorDispatchPolicy;
        _chain.push_back(std::make_unique<CReactorDispatchCmd<Self>>(this, &Self::_dispatchTimers));
        _chain.push_back(
            std::make_unique<CReactorDispatchCmd<Self>>(this, &Self::_dispatchIOHandlers));
        _ioSets.push_back(std::make_unique<CReactorDispatchIOSetCmd<Self>>(
            this, CReactorHandleSet::WritePart, &ACE_Event_Handler::handle_output));
        _ioSets.push_back(std::make_unique<CReactorDispatchIOSetCmd<Self>>(
            this, CReactorHandleSet::ExceptionPart, &ACE_Event_Handler::handle_exception));
        _ioSets.push_back(std::make_unique<CReactorDispatchIOSetCmd<Self>>(
            this, CReactorHandleSet::ReadPart, &ACE_Event_Handler::handle_input));
    }
    virtual ~CReactorDispatchPolicy() = default;
    CReactorDispatchPolicy(const CReactorDispatchPolicy&) = delete;
    CReactorDispatchPolicy& operator=(const CReactorDispatchPolicy&) = delete;

    /// Nothing to close.
    int close() { return 0; }

    /// Dispatches the I/O parts in order, sharing one counter; -1 when a part ended the chain.
    virtual int _dispatchIOHandlers(DispatchSetType&, int* active, int* dispatched) {
        int counter = 0;
        int result = 0;
        for (auto& command : _ioSets)
            if ((result = (*command)(*active, &counter)) == -1)
                break;
        *active -= counter;
        *dispatched += counter;
        return result == -1 ? -1 : 0;
    }

    /// Walks one snapshot: each handle counts while the counter is below `active` and is
    /// dispatched unless the registrations changed. A handle dispatched once is not dispatched
    /// again in later passes of the same call. -1 when handles were counted and the
    /// registrations changed.
    virtual int _dispatchIOSet(int active, int* counter, int type, CHandleSet& snapshot,
                               Upcall upcall) {
        for (int handle = snapshot.next(-1); handle != -1; handle = snapshot.next(handle)) {
            if (*counter >= active)
                break;
            ++*counter;
            if (_registration->handleSetChanged())
                continue;
            snapshot.clear(handle);
            HandlerPointer handler;
            _registration->findHandler(handler, handle);
            _notifyHandle(handle, type, handler, upcall);
        }
        return *counter > 0 && _registration->handleSetChanged() ? -1 : 0;
    }

    /// Expires the timers due at the start of the dispatch call, once per call, adding their
    /// number to `dispatched`; -1 when a timer changed the registrations.
    virtual int _dispatchTimers(DispatchSetType&, int*, int* dispatched) {
        if (_timersExpired)
            return 0;
        _timersExpired = true;
        auto queue = _registration->timerQueuePointer();
        if (queue.isValid()) {
            const int expired = queue->expire(_callStart);
            if (expired > 0)
                *dispatched += expired;
        }
        return _registration->handleSetChanged() ? -1 : 0;
    }

    /// `active`: what the wait counted (ready handles plus due timers), -1 for an interrupted
    /// wait. The number dispatched when nothing active is left, else 0.
    virtual int dispatch(int active, DispatchSetType& dispatchSet) {
        int dispatched = 0;
        int signalled = 0;
        _timersExpired = false;
        {
            auto queue = _registration->timerQueuePointer();
            if (queue.isValid())
                _callStart = queue->gettimeofday();
        }
        for (auto& command : _ioSets)
            command->takeSnapshot(dispatchSet.getWaitObjects(command->type()));
        for (;;) {
            _registration->setHandleSetChanged(false);
            if (active == -1) {
                if (!ACE_Sig_Handler::sig_pending())
                    return -1;
                ACE_Sig_Handler::sig_pending(0);
                active = _registration->anyReady(dispatchSet);
                signalled = 1;
            } else {
                for (auto& command : _chain)
                    if ((*command)(dispatchSet, &active, &dispatched) == -1 || active <= 0)
                        break;
            }
            const int total = signalled + dispatched;
            if (active <= 0)
                return total;
            if (_registration->handleSetChanged())
                return 0;
            if (_lastActive != -1 && active == _lastActive && total == _lastTotal)
                return 0;
            _lastActive = active;
            _lastTotal = total;
        }
    }

    /// One upcall. A negative result removes the handler for the part's events (handle_close
    /// follows), a positive one marks the handle in the registration's ready set.
    void _notifyHandle(ACE_HANDLE handle, int type, HandlerPointer handler, Upcall upcall) {
        if (!handler.isValid())
            return;
        ACE_HANDLE user;
        {
            auto wait = _registration->createHandleSetPtr(R::WaitSet);
            user = wait->userHandle(handle);
        }
        if (user == ACE_INVALID_HANDLE)
            QEL_THROW(CException, "CReactorDispatchPolicy::_notifyHandle",
                      CMessage("Failed to notify reactor callback."),
                      CMessage("No such descriptor."));
        // The proxy lives for the whole call: a method-locking pointer holds its lock meanwhile.
        const int result = (handler.operator->().operator->()->*upcall)(user);
        if (result < 0) {
            _registration->removeHandler(user, static_cast<ACE_Reactor_Mask>(type));
        } else if (result > 0) {
            auto ready = _registration->createHandleSetPtr(R::ReadySet);
            ready->getWaitObjects(type).set(user);
        }
    }

private:
    std::vector<std::unique_ptr<CReactorDispatchCmd<CReactorDispatchPolicy>>> _chain;
    std::vector<std::unique_ptr<CReactorDispatchIOSetCmd<CReactorDispatchPolicy>>> _ioSets;
    R* _registration;
    int _lastActive = -1;
    int _lastTotal = 0;
    bool _timersExpired = false;
    ACE_Time_Value _callStart;
};

} // namespace qel
