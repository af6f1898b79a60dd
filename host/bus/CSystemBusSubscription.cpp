// host/bus/CSystemBusSubscription.cpp
#include "host/bus/CSystemBusSubscription.h"

namespace qel::host {

CSystemBusSubscription::CSystemBusSubscription(CISystemBusSubscriber* subscriber,
                                               CICommandQueueTask* target, uint32_t thread,
                                               const Topics& topics)
    : _subscriber(subscriber), _target(target), _thread(thread), _topics(topics) {}

CSystemBusSubscription::~CSystemBusSubscription() = default;

void CSystemBusSubscription::deliver(CGeneralPtr<CAppEvent> event) {
    std::lock_guard<std::recursive_mutex> guard(_delivering);
    if (_active.load())
        _subscriber->onEvent(event);
}

void CSystemBusSubscription::end() {
    std::lock_guard<std::recursive_mutex> guard(_delivering);
    _active.store(false);
}

void CSystemBusSubscription::abandon() {
    _active.store(false);
}

} // namespace qel::host
