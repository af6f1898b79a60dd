// class_a/ace_ext/CGeneralReactor.inl
// The members of CGeneralReactor, for the units that compile a reactor: CSTReactor.cpp and
// CMTReactor.cpp, which the reactors' headers name.
#pragma once
#include "class_a/ace_ext/CGeneralReactor.h"

namespace qel {

template <class I, class R, class D>
CGeneralReactor<I, R, D>::CGeneralReactor(I* impl, ACE_Sig_Handler* sh, ACE_Timer_Queue* tq,
                                          int disableNotifyPipe, ACE_Reactor_Notify* notify, int,
                                          int queueing)
    : _queueing(queueing), _impl(impl != nullptr ? impl : I::createDefault()) {
    if (notify != nullptr)
        QEL_THROW(CException, "CGeneralReactor::CGeneralReactor",
                  CMessage("Failed to create reactor."), CMessage("Notify handler must be null."));
    if (disableNotifyPipe != 0)
        QEL_THROW(CException, "CGeneralReactor::CGeneralReactor",
                  CMessage("Failed to create reactor."), CMessage("Notify pipe must be zero."));
    if (open(1024, _restart, sh, tq, 0, nullptr) == -1 &&
        open(static_cast<size_t>(ACE::max_handles()), _restart, sh, tq, 0, nullptr) == -1)
        QEL_THROW_SYSTEM(CException, "CGeneralReactor::CGeneralReactor",
                         CMessage("Cannot open reactor."), errno);
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::open(size_t size, bool restart, ACE_Sig_Handler* sh,
                                   ACE_Timer_Queue* tq, int disableNotifyPipe,
                                   ACE_Reactor_Notify* notify) {
    if (notify != nullptr)
        QEL_THROW(CException, "CGeneralReactor::open", CMessage("Failed to open reactor."),
                  CMessage("Notify handler must be null."));
    if (disableNotifyPipe != 0)
        QEL_THROW(CException, "CGeneralReactor::open", CMessage("Failed to open reactor."),
                  CMessage("Notify pipe must be zero."));
    if (_initialized)
        return -1;
    _restart = restart;
    if (_registration()->open(size, sh, tq) != 0)
        return -1;
    _registration()->notifyPointer()->open(this);
    _initialized = true;
    return 0;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::current_info(ACE_HANDLE, size_t&) {
    QEL_THROW(CException, "CGeneralReactor::current_info", CMessage("Failed to query reactor."),
              CMessage("Operation not supported."));
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::set_sig_handler(ACE_Sig_Handler* sh) {
    _registration()->setSigHandler(sh);
    return 0;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::timer_queue(ACE_Timer_Queue* tq) {
    _registration()->setTimerQueue(tq);
    return 0;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::close() {
    if (!_initialized || !_impl)
        return -1;
    {
        auto notify = _registration()->notifyPointer();
        if (notify.isValid())
            notify->close();
    }
    if (_impl->close() == -1)
        return -1;
    _initialized = false;
    return 0;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::work_pending(const ACE_Time_Value&) {
    QEL_THROW(CException, "CGeneralReactor::work_pending", CMessage("Failed to query reactor."),
              CMessage("Operation not supported."));
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::handle_events(ACE_Time_Value* maxWait) {
    SpareSet spare(*this);
    DispatchSet* dispatchSet = spare.get();
    int active;
    {
        WaitScope scope(*this);
        active = _impl->waitPolicy()->wait(*dispatchSet, maxWait);
    }
    if (active < 0)
        return -1;
    if (active == 0)
        return 0;
    const int result = _impl->dispatchPolicy()->dispatch(active, *dispatchSet);
    _registration()->setHandleSetChanged(true);
    return result;
}

template <class I, class R, class D>
void CGeneralReactor<I, R, D>::deactivate(int doStop) {
    _deactivated = doStop;
    wakeup_all_threads();
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::register_handler(ACE_HANDLE, ACE_HANDLE, ACE_Event_Handler*,
                                               ACE_Reactor_Mask) {
    QEL_THROW(CException, "CGeneralReactor::register_handler",
              CMessage("Failed to register reactor handler."),
              CMessage("Operation not supported."));
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::register_handler(const ACE_Handle_Set& handles, ACE_Event_Handler* eh,
                                               ACE_Reactor_Mask mask) {
    ACE_Handle_Set_Iterator it(handles);
    for (ACE_HANDLE h; (h = it()) != ACE_INVALID_HANDLE;)
        if (_registration()->registerHandler(h, eh, mask) == -1)
            return -1;
    return 0;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::register_handler(int signum, ACE_Event_Handler* newSh,
                                               ACE_Sig_Action* newDisp, ACE_Event_Handler** oldSh,
                                               ACE_Sig_Action* oldDisp) {
    return _registration()->sigHandler()->register_handler(signum, newSh, newDisp, oldSh, oldDisp);
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::register_handler(const ACE_Sig_Set& sigset, ACE_Event_Handler* newSh,
                                               ACE_Sig_Action* newDisp) {
    int result = 0;
    for (int s = 1; s < ACE_NSIG; ++s)
        if (sigset.is_member(s) && _registration()->sigHandler()->register_handler(
                                       s, newSh, newDisp, nullptr, nullptr) == -1)
            result = -1;
    return result;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::remove_handler(const ACE_Handle_Set& handles, ACE_Reactor_Mask mask) {
    ACE_Handle_Set_Iterator it(handles);
    for (ACE_HANDLE h; (h = it()) != ACE_INVALID_HANDLE;)
        if (_registration()->removeHandler(h, mask) == -1)
            return -1;
    return 0;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::remove_handler(const ACE_Sig_Set& sigset) {
    int result = 0;
    for (int s = 1; s < ACE_NSIG; ++s)
        if (sigset.is_member(s) &&
            _registration()->sigHandler()->remove_handler(s, nullptr, nullptr, -1) == -1)
            result = -1;
    return result;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::suspend_handler(const ACE_Handle_Set& handles) {
    ACE_Handle_Set_Iterator it(handles);
    for (ACE_HANDLE h; (h = it()) != ACE_INVALID_HANDLE;)
        if (_registration()->suspendHandler(h) == -1)
            return -1;
    return 0;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::suspend_handlers() {
    for (const ACE_HANDLE h : _registeredHandles())
        _registration()->suspendHandler(h);
    return 0;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::resume_handler(const ACE_Handle_Set& handles) {
    ACE_Handle_Set_Iterator it(handles);
    for (ACE_HANDLE h; (h = it()) != ACE_INVALID_HANDLE;)
        if (_registration()->resumeHandler(h) == -1)
            return -1;
    return 0;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::resume_handlers() {
    for (const ACE_HANDLE h : _registeredHandles())
        _registration()->resumeHandler(h);
    return 0;
}

template <class I, class R, class D>
long CGeneralReactor<I, R, D>::schedule_timer(ACE_Event_Handler* eh, const void* arg,
                                              const ACE_Time_Value& delay,
                                              const ACE_Time_Value& interval) {
    TimerQueuePointer queue = _registration()->timerQueuePointer();
    if (!queue.isValid())
        return -1;
    long id;
    {
        auto proxy = queue.operator->();
        ACE_Timer_Queue* q = proxy.operator->();
        id = q->schedule(eh, arg, q->gettimeofday() + delay, interval);
    }
    if (id != -1)
        _wakeWaiter();
    return id;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::reset_timer_interval(long timerId, const ACE_Time_Value& interval) {
    TimerQueuePointer queue = _registration()->timerQueuePointer();
    if (!queue.isValid())
        return -1;
    const int result = queue->reset_interval(timerId, interval);
    if (result != -1)
        _wakeWaiter();
    return result;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::cancel_timer(ACE_Event_Handler* eh, int dontCallHandleClose) {
    TimerQueuePointer queue = _registration()->timerQueuePointer();
    return queue.isValid() ? queue->cancel(eh, dontCallHandleClose) : 0;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::cancel_timer(long timerId, const void** arg,
                                           int dontCallHandleClose) {
    TimerQueuePointer queue = _registration()->timerQueuePointer();
    return queue.isValid() ? queue->cancel(timerId, arg, dontCallHandleClose) : 0;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::notify(ACE_Event_Handler* eh, ACE_Reactor_Mask, ACE_Time_Value*) {
    if (eh != nullptr)
        QEL_THROW(CException, "CGeneralReactor::notify",
                  CMessage("Failed to notify reactor handler."),
                  CMessage("Operation not supported."));
    _registration()->notifyPointer()->notify(0);
    return 1;
}

template <class I, class R, class D>
ACE_Event_Handler* CGeneralReactor<I, R, D>::find_handler(ACE_HANDLE) {
    QEL_THROW(CException, "CGeneralReactor::handler", CMessage("Failed to find handler."),
              CMessage("Operation not supported."));
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::handler(ACE_HANDLE, ACE_Reactor_Mask, ACE_Event_Handler**) {
    QEL_THROW(CException, "CGeneralReactor::handler",
              CMessage("Failed to register reactor handler."),
              CMessage("Operation not supported."));
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::handler(int, ACE_Event_Handler**) {
    QEL_THROW(CException, "CGeneralReactor::handler",
              CMessage("Failed to register reactor signal handler."),
              CMessage("Operation not supported."));
}

template <class I, class R, class D>
ACE_Lock& CGeneralReactor<I, R, D>::lock() {
    QEL_THROW(CException, "CGeneralReactor::lock", CMessage("Invalid reactor lock call."),
              CMessage("Method is deprecated."));
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::owner(ACE_thread_t* owner) {
    *owner = ACE_OS::thr_self();
    return 0;
}

template <class I, class R, class D>
bool CGeneralReactor<I, R, D>::restart(bool r) {
    const bool previous = _restart;
    _restart = r;
    return previous;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::mask_ops(ACE_HANDLE handle, ACE_Reactor_Mask mask, int ops) {
    HandlerPointer found;
    _registration()->findHandler(found, handle);
    if (!found.isValid())
        return -1;
    auto wait = _registration()->createHandleSetPtr(R::WaitSet);
    auto suspend = _registration()->createHandleSetPtr(R::SuspendSet);
    if (suspend->isSet(handle))
        return suspend->applyMask(ops, mask, handle);
    return wait->applyMask(ops, mask, handle);
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::ready_ops(ACE_HANDLE handle, ACE_Reactor_Mask mask, int ops) {
    auto ready = _registration()->createHandleSetPtr(R::ReadySet);
    return ready->applyMask(ops, mask, handle);
}

template <class I, class R, class D>
void CGeneralReactor<I, R, D>::dump() const {
    QEL_THROW(CException, "CGeneralReactor::dump", CMessage("Failed to dump reactor."),
              CMessage("Operation not supported."));
}

template <class I, class R, class D>
typename CGeneralReactor<I, R, D>::HandlerPointer
CGeneralReactor<I, R, D>::findHandler(ACE_HANDLE handle) {
    HandlerPointer handler;
    _registration()->findHandler(handler, handle);
    return handler;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::signalHandler(int signum, HandlerPointer& handler) {
    ACE_Event_Handler* found = _registration()->sigHandler()->handler(signum);
    if (found == nullptr)
        return -1;
    handler = HandlerPointer(found);
    return 0;
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::isSuspended(ACE_HANDLE) {
    QEL_THROW(CException, "CGeneralReactor::notify",
              CMessage("Failed to query reactor suspension state."),
              CMessage("Operation not supported."));
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::checkHandles() {
    QEL_THROW(CException, "CReactorImplPolicy::checkHandles",
              CMessage("Failed to check reactor handles."), CMessage("Operation not supported."));
}

template <class I, class R, class D>
int CGeneralReactor<I, R, D>::renew() {
    if (_renewSuppression != 0)
        return _renewSuppression;
    return _registration()->lock().renew(_registration()->requeuePosition(), nullptr);
}

} // namespace qel
