// class_a/extended/tests/support/FakeSystemBus.h
#pragma once
#include "class_a/ace_ext/CICommandQueueTask.h"
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/extended/CAppEvent.h"
#include "class_a/extended/CISystemBus.h"
#include "class_a/extended/CISystemBusFactory.h"
#include "class_a/extended/CISystemBusSubscriber.h"
#include "class_a/extended/tests/support/StubPlugin.h"
#include "class_a/standard/CGeneralPtr.h"
#include "platform/ThreadNumber.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qel::test {

/// A system bus for plug-in tests: one subscription per thread, as the host's bus keeps them;
/// an event of a subscribed class (or "*") is delivered as a command on the subscribing task's
/// thread. What is published is kept unless `keepPublished` is false.
class FakeSystemBus : public StubPlugin<CISystemBusFactory>, public CISystemBus {
public:
    void subscribe(CISystemBusSubscriber* subscriber, const std::string&) override {
        std::lock_guard<std::mutex> guard(_lock);
        _subscriptions[platform::currentThreadNumber()] = {subscriber, {}};
        ++subscribeCalls;
    }
    void addEventClass(const std::string& eventClass) override {
        std::lock_guard<std::mutex> guard(_lock);
        auto found = _subscriptions.find(platform::currentThreadNumber());
        if (found != _subscriptions.end())
            found->second.classes.push_back(eventClass);
    }
    void unsubscribe() override {
        std::lock_guard<std::mutex> guard(_lock);
        _subscriptions.erase(platform::currentThreadNumber());
        ++unsubscribeCalls;
    }
    void publish(CGeneralPtr<CAppEvent> event, int flag) override {
        std::vector<CISystemBusSubscriber*> receivers;
        {
            std::lock_guard<std::mutex> guard(_lock);
            if (keepPublished) {
                _published.push_back(event);
                flags.push_back(flag);
            }
            if (loopBack)
                for (const auto& entry : _subscriptions)
                    for (const auto& c : entry.second.classes)
                        if (c == event->eventClass() || c == "*") {
                            receivers.push_back(entry.second.subscriber);
                            break;
                        }
            _changed.notify_all();
        }
        for (auto* receiver : receivers)
            deliverTo(receiver, event);
    }
    /// As the host's bus delivers: on the subscriber's task thread.
    static void deliverTo(CISystemBusSubscriber* subscriber, CGeneralPtr<CAppEvent> event) {
        auto* queue = static_cast<CICommandQueueTask*>(subscriber->user());
        queue->sendCommand(CICommandQueueTask::CommandPtr(
            new FunctionCommand([subscriber, event](int32_t) { subscriber->onEvent(event); })));
    }
    /// To every subscription, whatever its classes.
    void deliver(CGeneralPtr<CAppEvent> event) {
        std::vector<CISystemBusSubscriber*> receivers;
        {
            std::lock_guard<std::mutex> guard(_lock);
            for (const auto& entry : _subscriptions)
                receivers.push_back(entry.second.subscriber);
        }
        for (auto* receiver : receivers)
            deliverTo(receiver, event);
    }

    std::vector<CGeneralPtr<CAppEvent>> published(const std::string& eventClass = "") const {
        std::lock_guard<std::mutex> guard(_lock);
        std::vector<CGeneralPtr<CAppEvent>> out;
        for (const auto& e : _published)
            if (eventClass.empty() || e->eventClass() == eventClass)
                out.push_back(e);
        return out;
    }
    /// Waits until the predicate holds; it runs with the lock released (it may take it itself),
    /// and short waits catch an event published between the check and the wait.
    bool waitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return done();
            std::unique_lock<std::mutex> lock(_lock);
            _changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        return true;
    }
    /// The event classes of every subscription, in subscription order.
    std::vector<std::string> subscribedClasses() const {
        std::lock_guard<std::mutex> guard(_lock);
        std::vector<std::string> out;
        for (const auto& entry : _subscriptions)
            out.insert(out.end(), entry.second.classes.begin(), entry.second.classes.end());
        return out;
    }
    size_t subscriptions() const {
        std::lock_guard<std::mutex> guard(_lock);
        return _subscriptions.size();
    }

    // The plug-in face.
    BusPtr bus() override { return BusPtr(new Handle(*this)); }

    bool loopBack = true;
    bool keepPublished = true;
    std::atomic<int> subscribeCalls{0};
    std::atomic<int> unsubscribeCalls{0};
    std::vector<int> flags;

private:
    struct Subscription {
        CISystemBusSubscriber* subscriber;
        std::vector<std::string> classes;
    };
    /// Each holder's handle forwards to the one bus.
    class Handle : public CISystemBus {
    public:
        explicit Handle(FakeSystemBus& bus) : _bus(bus) {}
        void subscribe(CISystemBusSubscriber* s, const std::string& t) override {
            _bus.subscribe(s, t);
        }
        void addEventClass(const std::string& c) override { _bus.addEventClass(c); }
        void unsubscribe() override { _bus.unsubscribe(); }
        void publish(CGeneralPtr<CAppEvent> e, int f) override { _bus.publish(e, f); }

    private:
        FakeSystemBus& _bus;
    };

    mutable std::mutex _lock;
    std::condition_variable _changed;
    std::map<uint32_t, Subscription> _subscriptions;
    std::vector<CGeneralPtr<CAppEvent>> _published;
};

} // namespace qel::test
