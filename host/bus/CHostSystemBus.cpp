// host/bus/CHostSystemBus.cpp
#include "host/bus/CHostSystemBus.h"

#include "class_a/ace_ext/CICommandQueueTask.h"
#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "host/bus/CSystemBusDelivery.h"
#include "host/bus/CSystemBusHandle.h"
#include "host/bus/CSystemBusSubscription.h"
#include "platform/ThreadNumber.h"

#include <vector>

namespace qel::host {

CHostSystemBus::CHostSystemBus() : _exitHook([this](uint32_t thread) { _threadEnded(thread); }) {}

CHostSystemBus::~CHostSystemBus() = default;

void CHostSystemBus::subscribe(CISystemBusSubscriber* subscriber, const std::string& topics) {
    if (subscriber == nullptr)
        QEL_THROW(CException, "CHostSystemBus::subscribe",
                  CMessage("Cannot subscribe to the system bus."),
                  CMessage("The subscriber is null."));
    auto* target = static_cast<CICommandQueueTask*>(subscriber->user());
    if (target == nullptr)
        QEL_THROW(CException, "CHostSystemBus::subscribe",
                  CMessage("Cannot subscribe to the system bus."),
                  CMessage("The subscriber names no task to deliver to."));
    // The subscription lives on the calling thread and ends with it; only a thread of the
    // task it delivers to ends no later than the task.
    bool taskThread = true;
    try {
        target->threadIndex();
    } catch (CException&) {
        taskThread = false;
    }
    if (!taskThread)
        QEL_THROW(CException, "CHostSystemBus::subscribe",
                  CMessage("Cannot subscribe to the system bus."),
                  CMessage("The calling thread is not a thread of task '%1'.") << target->name());
    CISystemBusSubscriber::Topics wanted = subscriber->topics();
    wanted.merge(CISystemBusSubscriber::topicSet(topics));
    const uint32_t thread = platform::currentThreadNumber();
    auto subscription =
        std::make_shared<CSystemBusSubscription>(subscriber, target, thread, wanted);
    std::shared_ptr<CSystemBusSubscription> replaced;
    {
        std::lock_guard<std::mutex> guard(_lock);
        auto& slot = _subscriptions[thread];
        replaced = slot;
        slot = subscription;
    }
    if (replaced)
        replaced->end();
}

void CHostSystemBus::addEventClass(const std::string& eventClass) {
    std::lock_guard<std::mutex> guard(_lock);
    const auto it = _subscriptions.find(platform::currentThreadNumber());
    if (it == _subscriptions.end())
        QEL_THROW(CException, "CHostSystemBus::addEventClass",
                  CMessage("Cannot add event class '%1'.") << eventClass,
                  CMessage("The calling thread has no subscription."));
    it->second->topics().insert(eventClass);
}

void CHostSystemBus::unsubscribe() {
    std::shared_ptr<CSystemBusSubscription> removed;
    {
        std::lock_guard<std::mutex> guard(_lock);
        const auto it = _subscriptions.find(platform::currentThreadNumber());
        if (it != _subscriptions.end()) {
            removed = it->second;
            _subscriptions.erase(it);
        }
    }
    if (!removed) {
        // Another thread's subscription is not this caller's to end; it goes with its task.
        try {
            QEL_THROW_SEV(CException, CException::Warning, "CHostSystemBus::unsubscribe",
                          CMessage("Cannot unsubscribe from the system bus."),
                          CMessage("The calling thread has no subscription."));
        } catch (CException& e) {
            _report(e, nullptr);
        }
        return;
    }
    // Outside the bus's lock: a delivery in progress may publish.
    removed->end();
}

void CHostSystemBus::publish(CGeneralPtr<CAppEvent> event, int) {
    if (!event.isValid())
        QEL_THROW(CException, "CHostSystemBus::publish", CMessage("Cannot publish an event."),
                  CMessage("The event is null."));
    const std::string& eventClass = event.get()->eventClass();
    // Held while queueing, so that every subscriber sees concurrent publishers in one order;
    // queueing never waits for a task's work, at most (bounded) for room in its queue.
    std::lock_guard<std::mutex> guard(_lock);
    for (const auto& [thread, subscription] : _subscriptions) {
        if (!CISystemBusSubscriber::matches(subscription->topics(), eventClass))
            continue;
        CICommandQueueTask* target = subscription->target();
        try {
            CGeneralPtr<CAsyncCommand> delivery(new CSystemBusDelivery(
                "cmd-" + target->name() + "-bus-event", subscription, event, _deliveries));
            target->sendCommand(delivery);
        } catch (CException& e) {
            // One subscriber's full queue costs that subscriber the event, nobody else.
            _report(e, subscription->subscriber()->controller());
        }
    }
}

size_t CHostSystemBus::subscriptions() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _subscriptions.size();
}

void CHostSystemBus::_report(CException& e, CMasterController* fallback) {
    CMasterController* controller =
        CPlugin::controller() != nullptr ? CPlugin::controller() : fallback;
    CControllerReport::report(controller, e);
}

void CHostSystemBus::_threadEnded(uint32_t thread) {
    std::shared_ptr<CSystemBusSubscription> removed;
    {
        std::lock_guard<std::mutex> guard(_lock);
        const auto it = _subscriptions.find(thread);
        if (it == _subscriptions.end())
            return;
        removed = it->second;
        _subscriptions.erase(it);
    }
    // On the ending thread, whose task is stopping: never wait here for a delivery.
    removed->abandon();
}

CISystemBusFactory::BusPtr CHostSystemBus::bus() {
    return BusPtr(new CSystemBusHandle(*this));
}

bool CHostSystemBus::canLoad(const std::list<CPlugin*>&) {
    return true;
}

int CHostSystemBus::initialize() {
    return 0;
}

void CHostSystemBus::stop() {}

std::string CHostSystemBus::name() {
    return "system-bus";
}

int CHostSystemBus::typeCode() {
    return 0;
}

std::string CHostSystemBus::interfaces() {
    return "CISystemBusFactory,CPlugin";
}

} // namespace qel::host
