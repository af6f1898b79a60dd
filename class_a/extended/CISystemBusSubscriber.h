// class_a/extended/CISystemBusSubscriber.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/CGeneralPtr.h"

#include <set>
#include <string>

namespace qel {

class CMasterController;

class CEventQueue;

/// Base of the plug-ins' receivers of system-bus events. The user pointer is the subscriber's
/// own business; the host's bus takes it as the CICommandQueueTask* of the task whose thread
/// receives the events. Takes no lock.
class CISystemBusSubscriber {
public:
    using Topics = std::set<std::string>;

    /// The topic text is cut at each "," (pieces kept as they are, see topicSet).
    CISystemBusSubscriber(CMasterController* controller, void* user, const std::string& topics);
    virtual ~CISystemBusSubscriber();

    virtual void onEvent(CGeneralPtr<CAppEvent> event) = 0;
    /// onEvent for each event of the batch, in order.
    virtual void onEvents(const CEventQueue& events);

    /// The topic is in the set, or "*" is.
    bool isSubscribed(const std::string& topic) const;
    void addTopic(const std::string& topic);
    void removeTopic(const std::string& topic);

    CMasterController* controller() const { return _controller; }
    void* user() const { return _user; }
    const Topics& topics() const { return _topics; }

    /// The pieces of a text cut at each "," from left to right, untrimmed: "" gives no topic, a
    /// trailing "," no empty one, a leading or doubled "," an empty one.
    static Topics topicSet(const std::string& text);
    /// The rule of isSubscribed over a set.
    static bool matches(const Topics& topics, const std::string& topic);

private:
    CMasterController* _controller;
    void* _user;
    Topics _topics;
};

} // namespace qel
