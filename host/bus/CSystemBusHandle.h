// host/bus/CSystemBusHandle.h
#pragma once
#include "class_a/extended/CISystemBus.h"

namespace qel::host {

/// What the bus hands to each holder: its own object, deleted by the holder's last pointer,
/// that forwards every call to the one bus of the host.
class CSystemBusHandle : public CISystemBus {
public:
    explicit CSystemBusHandle(CISystemBus& bus);
    ~CSystemBusHandle() override;

    void subscribe(CISystemBusSubscriber* subscriber, const std::string& topics) override;
    void addEventClass(const std::string& eventClass) override;
    void unsubscribe() override;
    void publish(CGeneralPtr<CAppEvent> event, int flag) override;

private:
    CISystemBus& _bus;
};

} // namespace qel::host
