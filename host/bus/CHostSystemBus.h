// host/bus/CHostSystemBus.h
#pragma once
#include "class_a/extended/CISystemBus.h"
#include "class_a/extended/CISystemBusFactory.h"
#include "host/bus/CSystemBusDelivery.h"
#include "platform/ThreadExitHook.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qel::host {

class CSystemBusSubscription;

/// The host's system bus, offered to the plug-ins as "CISystemBusFactory". A subscription
/// belongs to a subscriber and its task: the subscriber's user pointer names the
/// CICommandQueueTask whose thread receives the events, and subscribe must run on a thread of
/// that task, which holds at most one subscription. publish queues one delivery command per
/// matching subscription and returns: the publisher never waits for a subscriber's work, only,
/// where the subscriber's task asks for it, for room in a full queue (bounded), and each
/// subscriber gets its events in publishing order. A subscription goes with unsubscribe on its
/// thread or when that thread ends, that is when its task stops; an unsubscribe from a thread
/// without one is reported to the logger as a warning. What a burst of deliveries held goes
/// back to the system once the last of them is done (CSystemBusDelivery).
class CHostSystemBus : public CISystemBusFactory, public CISystemBus {
public:
    CHostSystemBus();
    ~CHostSystemBus() override;

    // The bus.
    void subscribe(CISystemBusSubscriber* subscriber, const std::string& topics) override;
    void addEventClass(const std::string& eventClass) override;
    void unsubscribe() override;
    /// The flag is accepted and not looked at: every delivery is queued.
    void publish(CGeneralPtr<CAppEvent> event, int flag) override;
    /// The number of subscriptions.
    size_t subscriptions() const;

    // The plug-in.
    BusPtr bus() override;
    bool canLoad(const std::list<CPlugin*>& loaded) override;
    int initialize() override;
    void stop() override;
    void hostHookA() override {}
    void hostHookB() override {}
    std::string name() override;
    int typeCode() override;
    std::string interfaces() override;

private:
    using Subscriptions = std::map<uint32_t, std::shared_ptr<CSystemBusSubscription>>;

    void _threadEnded(uint32_t thread);
    /// To the bus's controller, else to the fallback's.
    void _report(CException& e, CMasterController* fallback);

    mutable std::mutex _lock;
    Subscriptions _subscriptions;
    std::shared_ptr<CSystemBusDelivery::Count> _deliveries =
        std::make_shared<CSystemBusDelivery::Count>();
    // Last: it stops calling back before the table goes.
    platform::ThreadExitHook _exitHook;
};

} // namespace qel::host
