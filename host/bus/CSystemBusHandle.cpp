// host/bus/CSystemBusHandle.cpp
#include "host/bus/CSystemBusHandle.h"

namespace qel::host {

CSystemBusHandle::CSystemBusHandle(CISystemBus& bus) : _bus(bus) {}

CSystemBusHandle::~CSystemBusHandle() = default;

void CSystemBusHandle::subscribe(CISystemBusSubscriber* subscriber, const std::string& topics) {
    _bus.subscribe(subscriber, topics);
}

void CSystemBusHandle::addEventClass(const std::string& eventClass) {
    _bus.addEventClass(eventClass);
}

void CSystemBusHandle::unsubscribe() {
    _bus.unsubscribe();
}

void CSystemBusHandle::publish(CGeneralPtr<CAppEvent> event, int flag) {
    _bus.publish(event, flag);
}

} // namespace qel::host
