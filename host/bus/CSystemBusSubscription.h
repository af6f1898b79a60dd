// host/bus/CSystemBusSubscription.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/extended/CISystemBusSubscriber.h"
#include "class_a/standard/CGeneralPtr.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace qel {
class CICommandQueueTask;
}

namespace qel::host {

/// One thread's attachment to the system bus: its subscriber, the task whose thread receives
/// its events and the event classes it takes. Deliveries that are on their way hold it, so it
/// outlives its place in the bus; once ended, it hands nothing more to the subscriber.
class CSystemBusSubscription {
public:
    using Topics = CISystemBusSubscriber::Topics;

    CSystemBusSubscription(CISystemBusSubscriber* subscriber, CICommandQueueTask* target,
                           uint32_t thread, const Topics& topics);
    CSystemBusSubscription(const CSystemBusSubscription&) = delete;
    CSystemBusSubscription& operator=(const CSystemBusSubscription&) = delete;
    ~CSystemBusSubscription();

    /// Runs the subscriber on the calling thread unless the subscription has ended.
    void deliver(CGeneralPtr<CAppEvent> event);
    /// After it returns no delivery runs or starts (one in progress on another thread is waited
    /// for; one on this thread, below the caller, finishes).
    void end();
    /// Marks the subscription ended without waiting for a delivery in progress.
    void abandon();
    bool active() const { return _active.load(); }

    CISystemBusSubscriber* subscriber() const { return _subscriber; }
    CICommandQueueTask* target() const { return _target; }
    uint32_t thread() const { return _thread; }
    // The topics belong to the bus, which reads and changes them under its own lock.
    Topics& topics() { return _topics; }

private:
    CISystemBusSubscriber* _subscriber;
    CICommandQueueTask* _target;
    uint32_t _thread;
    Topics _topics;
    std::atomic<bool> _active{true};
    std::recursive_mutex _delivering;
};

} // namespace qel::host
