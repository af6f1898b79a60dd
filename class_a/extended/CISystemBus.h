// class_a/extended/CISystemBus.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/CGeneralPtr.h"

#include <string>

namespace qel {

class CISystemBusSubscriber;

/// The host's system bus as the plug-ins use it. A subscription belongs to the thread that
/// made it: addEventClass and unsubscribe act on the calling thread's subscription.
class CISystemBus {
public:
    virtual ~CISystemBus();

    /// Attaches the subscriber for the calling thread with the topics of its own set and of the
    /// text (cut at commas as the subscriber's constructor cuts it).
    virtual void subscribe(CISystemBusSubscriber* subscriber, const std::string& topics) = 0;
    /// One more event class for the calling thread's subscription.
    virtual void addEventClass(const std::string& eventClass) = 0;
    /// Detaches the calling thread's subscription; no event reaches it afterwards.
    virtual void unsubscribe() = 0;
    /// Hands the event to every subscription of its class; never waits for a subscriber.
    virtual void publish(CGeneralPtr<CAppEvent> event, int flag) = 0;
};

} // namespace qel
