// class_a/ace_ext/CPollReactorWaitPolicy.h
#pragma once
#include "class_a/ace_ext/CPollReactorHandleSet.h"

#include <ace/Countdown_Time.h>
#include <ace/Time_Value.h>

#include <poll.h>

#include <cerrno>
#include <vector>

namespace qel {

/// One wait of the reactor: a single poll(2) over every registered handle that waits for
/// events, bounded by the earliest timer and the caller's longest wait. The wait set is read
/// afresh before every wait, so registration changes made since the last one count.
template <class R>
class CPollReactorWaitPolicy {
public:
    /// The registration policy is not owned.
    explicit CPollReactorWaitPolicy(R* registration) : _registration(registration) {}
    virtual ~CPollReactorWaitPolicy() = default;
    CPollReactorWaitPolicy(const CPollReactorWaitPolicy&) = delete;
    CPollReactorWaitPolicy& operator=(const CPollReactorWaitPolicy&) = delete;

    /// Nothing to close.
    int close() { return 0; }

    /// The number of ready events (handle and part) plus the number of due timers, or -1 when
    /// the wait failed (or could never end: nothing to wait for and no deadline). On return the
    /// dispatch set holds, per ready handle, the events that occurred.
    virtual int wait(CPollReactorHandleSet& dispatchSet, ACE_Time_Value* maxWait) {
        ACE_Time_Value local;
        ACE_Time_Value* timeout = maxWait;
        {
            auto queue = _registration->timerQueuePointer();
            if (queue.isValid())
                timeout = queue->calculate_timeout(maxWait, &local);
        }
        if (timeout != nullptr && timeout != &local) {
            local = *timeout;
            timeout = &local;
        }
        {
            auto waitSet = _registration->createHandleSetPtr(R::WaitSet);
            dispatchSet.copyFrom(*waitSet.get());
        }
        dispatchSet.rebuildAssociations();
        std::vector<pollfd>& list = dispatchSet.buildWaitList();
        if (list.empty() && timeout == nullptr) {
            dispatchSet.clear();
            errno = EINVAL;
            return -1;
        }
        int signalled;
        {
            ACE_Countdown_Time countdown(timeout);
            for (;;) {
                timespec ts{};
                if (timeout != nullptr) {
                    if (*timeout < ACE_Time_Value::zero)
                        *timeout = ACE_Time_Value::zero;
                    ts.tv_sec = timeout->sec();
                    ts.tv_nsec = timeout->usec() * 1000;
                }
                signalled =
                    ::ppoll(list.data(), list.size(), timeout != nullptr ? &ts : nullptr, nullptr);
                if (signalled >= 0 || errno != EINTR)
                    break;
                countdown.update();
            }
        }
        if (signalled < 0) {
            dispatchSet.clear();
            return -1;
        }
        dispatchSet.fillReady(list);
        // A handle ready in several parts counts once per part, so that one call dispatches
        // all of its events.
        return static_cast<int>(dispatchSet.count()) + _registration->countDueTimers();
    }

private:
    R* _registration;
};

} // namespace qel
