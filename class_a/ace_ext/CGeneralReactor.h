// class_a/ace_ext/CGeneralReactor.h
#pragma once
#include "class_a/ace_ext/CExNotifyFull.h"
#include "class_a/ace_ext/CGeneralReactorBase.h"
#include "class_a/ace_ext/CReactorRegistrationPolicyIterator.h"
#include "class_a/standard/CException.h"

#include <ace/ACE.h>
#include <ace/Handle_Set.h>
#include <ace/OS_NS_Thread.h>
#include <ace/Reactor.h>
#include <ace/Sig_Handler.h>
#include <ace/Signal.h>
#include <ace/Time_Value.h>
#include <ace/Timer_Queue.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>

namespace qel {

/// The framework's implementation of ACE's reactor interface. Its work is split over the
/// policies bundled in I: registration R (handlers, handle sets, timer queue, notification
/// channel), the wait policy (one poll over every registered handle, bounded by the earliest
/// timer) and dispatch D (timers, then ready handles). Other threads reach it through its
/// notification channel; a timer scheduled or reset from another thread wakes a waiting loop
/// so that the new deadline counts at once. Operations of ACE's interface it does not support
/// throw ("Operation not supported.").
template <class I, class R = typename I::RegistrationPolicy, class D = typename I::DispatchPolicy>
class CGeneralReactor : public CGeneralReactorBase {
public:
    using ImplPolicy = I;
    using HandlerPointer = typename R::HandlerPointerType;
    using TimerQueuePointer = typename R::TimerQueuePointerType;
    using DispatchSet = typename R::HandleSetType;

    /// A null impl makes the default policy set; sh and tq may be null (the registration then
    /// makes its own). The reactor always uses its own notification channel: `notify` must be
    /// null and `disableNotifyPipe` 0. The sixth argument has no effect; `queueing` is kept.
    explicit CGeneralReactor(I* impl = nullptr, ACE_Sig_Handler* sh = nullptr,
                             ACE_Timer_Queue* tq = nullptr, int disableNotifyPipe = 0,
                             ACE_Reactor_Notify* notify = nullptr, int = 1, int queueing = -1);
    ~CGeneralReactor() override { close(); }
    CGeneralReactor(const CGeneralReactor&) = delete;
    CGeneralReactor& operator=(const CGeneralReactor&) = delete;

    int open(size_t size, bool restart = false, ACE_Sig_Handler* sh = nullptr,
             ACE_Timer_Queue* tq = nullptr, int disableNotifyPipe = 0,
             ACE_Reactor_Notify* notify = nullptr) override;

    int current_info(ACE_HANDLE, size_t&) override;

    /// A null handler makes a new one.
    int set_sig_handler(ACE_Sig_Handler* sh) override;
    /// A null queue makes a new timer heap.
    int timer_queue(ACE_Timer_Queue* tq) override;
    ACE_Timer_Queue* timer_queue() const override {
        return _registration()->timerQueuePointer().get();
    }

    /// Closes the notification channel, then the policies (every handler gets handle_close);
    /// -1 when not open.
    int close() override;

    int work_pending(const ACE_Time_Value& = ACE_Time_Value::zero) override;

    /// One iteration: one wait, then the dispatch of what it found. The number the dispatch
    /// returns, 0 when the wait timed out with nothing due, -1 when it failed. The dispatch set
    /// is kept for the next iteration; a call that finds it in use (nested, or on another
    /// thread) makes one of its own.
    int handle_events(ACE_Time_Value* maxWait = nullptr) override;
    int alertable_handle_events(ACE_Time_Value* maxWait = nullptr) override {
        return handle_events(maxWait);
    }
    int handle_events(ACE_Time_Value& maxWait) override { return handle_events(&maxWait); }
    int alertable_handle_events(ACE_Time_Value& maxWait) override {
        return handle_events(&maxWait);
    }

    /// Only stored and reported: the loop does not look at it.
    int deactivated() override { return _deactivated; }
    void deactivate(int doStop) override;

    int register_handler(ACE_Event_Handler* eh, ACE_Reactor_Mask mask) override {
        return _registration()->registerHandler(eh->get_handle(), eh, mask);
    }
    int register_handler(ACE_HANDLE handle, ACE_Event_Handler* eh, ACE_Reactor_Mask mask) override {
        return _registration()->registerHandler(handle, eh, mask);
    }
    int register_handler(ACE_HANDLE, ACE_HANDLE, ACE_Event_Handler*, ACE_Reactor_Mask) override;
    /// Stops at the first handle that fails.
    int register_handler(const ACE_Handle_Set& handles, ACE_Event_Handler* eh,
                         ACE_Reactor_Mask mask) override;
    int register_handler(int signum, ACE_Event_Handler* newSh, ACE_Sig_Action* newDisp = nullptr,
                         ACE_Event_Handler** oldSh = nullptr,
                         ACE_Sig_Action* oldDisp = nullptr) override;
    /// Tries every signal of the set; -1 when any failed.
    int register_handler(const ACE_Sig_Set& sigset, ACE_Event_Handler* newSh,
                         ACE_Sig_Action* newDisp = nullptr) override;

    int remove_handler(ACE_Event_Handler* eh, ACE_Reactor_Mask mask) override {
        return _registration()->removeHandler(eh->get_handle(), mask);
    }
    int remove_handler(ACE_HANDLE handle, ACE_Reactor_Mask mask) override {
        return _registration()->removeHandler(handle, mask);
    }
    /// Stops at the first handle that fails.
    int remove_handler(const ACE_Handle_Set& handles, ACE_Reactor_Mask mask) override;
    int remove_handler(int signum, ACE_Sig_Action* newDisp, ACE_Sig_Action* oldDisp = nullptr,
                       int sigkey = -1) override {
        return _registration()->sigHandler()->remove_handler(signum, newDisp, oldDisp, sigkey);
    }
    int remove_handler(const ACE_Sig_Set& sigset) override;

    int suspend_handler(ACE_Event_Handler* eh) override {
        return _registration()->suspendHandler(eh->get_handle());
    }
    int suspend_handler(ACE_HANDLE handle) override {
        return _registration()->suspendHandler(handle);
    }
    int suspend_handler(const ACE_Handle_Set& handles) override;
    int suspend_handlers() override;
    int resume_handler(ACE_Event_Handler* eh) override {
        return _registration()->resumeHandler(eh->get_handle());
    }
    int resume_handler(ACE_HANDLE handle) override {
        return _registration()->resumeHandler(handle);
    }
    int resume_handler(const ACE_Handle_Set& handles) override;
    int resume_handlers() override;
    int resumable_handler() override { return 0; }
    bool uses_event_associations() override {
        return _registration()->usesEventAssociations() != 0;
    }

    /// Due at the queue's time plus `delay`; wakes a loop that waits on another thread.
    long schedule_timer(ACE_Event_Handler* eh, const void* arg, const ACE_Time_Value& delay,
                        const ACE_Time_Value& interval = ACE_Time_Value::zero) override;
    int reset_timer_interval(long timerId, const ACE_Time_Value& interval) override;
    int cancel_timer(ACE_Event_Handler* eh, int dontCallHandleClose = 1) override;
    int cancel_timer(long timerId, const void** arg = nullptr,
                     int dontCallHandleClose = 1) override;

    int schedule_wakeup(ACE_Event_Handler* eh, ACE_Reactor_Mask mask) override {
        return mask_ops(eh, mask, ACE_Reactor::ADD_MASK);
    }
    int schedule_wakeup(ACE_HANDLE handle, ACE_Reactor_Mask mask) override {
        return mask_ops(handle, mask, ACE_Reactor::ADD_MASK);
    }
    int cancel_wakeup(ACE_Event_Handler* eh, ACE_Reactor_Mask mask) override {
        return mask_ops(eh, mask, ACE_Reactor::CLR_MASK);
    }
    int cancel_wakeup(ACE_HANDLE handle, ACE_Reactor_Mask mask) override {
        return mask_ops(handle, mask, ACE_Reactor::CLR_MASK);
    }

    /// Without a handler: a plain wake-up through the notification channel; 1. A full or
    /// closed channel throws CExNotifyFull.
    int notify(ACE_Event_Handler* eh = nullptr, ACE_Reactor_Mask = ACE_Event_Handler::EXCEPT_MASK,
               ACE_Time_Value* = nullptr) override;
    void max_notify_iterations(int) override {}
    int max_notify_iterations() override { return 0; }
    int
    purge_pending_notifications(ACE_Event_Handler* = nullptr,
                                ACE_Reactor_Mask = ACE_Event_Handler::ALL_EVENTS_MASK) override {
        return 0;
    }

    ACE_Event_Handler* find_handler(ACE_HANDLE) override;
    int handler(ACE_HANDLE, ACE_Reactor_Mask, ACE_Event_Handler** = nullptr) override;
    int handler(int, ACE_Event_Handler** = nullptr) override;

    bool initialized() override { return _initialized; }
    /// The registration table's entries in use.
    size_t size() const override { return _registration()->entriesInUse(); }
    ACE_Lock& lock() override;
    void wakeup_all_threads() override { notify(nullptr, ACE_Event_Handler::EXCEPT_MASK); }
    /// No owner is recorded: any thread may run the loop.
    int owner(ACE_thread_t, ACE_thread_t* = nullptr) override { return 0; }
    /// The calling thread.
    int owner(ACE_thread_t* owner) override;
    bool restart() override { return _restart; }
    bool restart(bool r) override;
    void requeue_position(int position) override { _registration()->requeuePosition(position); }
    int requeue_position() override { return _registration()->requeuePosition(); }

    int mask_ops(ACE_Event_Handler* eh, ACE_Reactor_Mask mask, int ops) override {
        return mask_ops(eh->get_handle(), mask, ops);
    }
    /// On the suspend set for a suspended handle, else on the wait set; the previous set bits,
    /// or -1 (ENOENT) for a handle without a handler.
    int mask_ops(ACE_HANDLE handle, ACE_Reactor_Mask mask, int ops) override;
    int ready_ops(ACE_Event_Handler* eh, ACE_Reactor_Mask mask, int ops) override {
        return ready_ops(eh->get_handle(), mask, ops);
    }
    int ready_ops(ACE_HANDLE handle, ACE_Reactor_Mask mask, int ops) override;

    void dump() const override;

    // The reactor's own operations.

    virtual HandlerPointer findHandler(ACE_HANDLE handle);
    virtual int handlerFor(ACE_HANDLE handle, ACE_Reactor_Mask mask, HandlerPointer& handler) {
        return _registration()->handlerFor(handle, mask, handler);
    }
    /// -1 when no handler serves the signal.
    virtual int signalHandler(int signum, HandlerPointer& handler);
    virtual int isSuspended(ACE_HANDLE);
    virtual int setTimerQueue(ACE_Timer_Queue* tq) { return timer_queue(tq); }
    virtual TimerQueuePointer timerQueuePointer() { return _registration()->timerQueuePointer(); }
    virtual int checkHandles();
    virtual int renew();

    int queueing() const { return _queueing; }

private:
    /// The dispatch set for one handle_events call: the reactor's kept one when it is free,
    /// else a new one.
    class SpareSet {
    public:
        explicit SpareSet(CGeneralReactor& reactor) : _reactor(reactor) {
            if (!_reactor._spareInUse.exchange(true, std::memory_order_acquire)) {
                if (!_reactor._spareSet)
                    _reactor._spareSet.reset(_reactor._newDispatchSet());
                _set = _reactor._spareSet.get();
            } else {
                _own.reset(_reactor._newDispatchSet());
                _set = _own.get();
            }
        }
        ~SpareSet() {
            if (!_own)
                _reactor._spareInUse.store(false, std::memory_order_release);
        }
        SpareSet(const SpareSet&) = delete;
        SpareSet& operator=(const SpareSet&) = delete;
        DispatchSet* get() const { return _set; }

    private:
        CGeneralReactor& _reactor;
        std::unique_ptr<DispatchSet> _own;
        DispatchSet* _set = nullptr;
    };

    DispatchSet* _newDispatchSet() {
        return static_cast<DispatchSet*>(_registration()->manager()->createHandleSet());
    }

    /// Counts the thread into the waiters for the length of one wait.
    class WaitScope {
    public:
        explicit WaitScope(CGeneralReactor& reactor) : _reactor(reactor) {
            _reactor._wakePending.store(false);
            _reactor._waiters.fetch_add(1);
        }
        ~WaitScope() { _reactor._waiters.fetch_sub(1); }
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

    private:
        CGeneralReactor& _reactor;
    };

    R* _registration() const { return _impl->registration(); }

    /// After a timer change: one wake-up per wait, and only while a loop waits. A waiter that
    /// has not yet read the timer queue sees the change itself; a full channel already wakes.
    void _wakeWaiter() {
        if (_waiters.load() == 0 || _wakePending.exchange(true))
            return;
        try {
            auto notify = _registration()->notifyPointer();
            if (notify.isValid())
                notify->notify(0);
        } catch (const CExNotifyFull&) {
        }
    }

    std::vector<ACE_HANDLE> _registeredHandles() {
        std::vector<ACE_HANDLE> handles;
        CReactorRegistrationPolicyIterator<R> it(*_registration());
        for (HandlerPointer handler; it.next(handler);)
            handles.push_back(it.handle());
        return handles;
    }

    int _deactivated = 0;
    bool _initialized = false;
    bool _restart = false;
    int _queueing;
    int _renewSuppression = 0;
    std::unique_ptr<I> _impl;
    std::unique_ptr<DispatchSet> _spareSet;
    std::atomic<bool> _spareInUse{false};
    std::atomic<int> _waiters{0};
    std::atomic<bool> _wakePending{false};
};

} // namespace qel
