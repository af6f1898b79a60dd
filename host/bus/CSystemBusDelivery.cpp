// host/bus/CSystemBusDelivery.cpp
#include "host/bus/CSystemBusDelivery.h"

#include "host/bus/CSystemBusSubscription.h"

namespace qel::host {

CSystemBusDelivery::CSystemBusDelivery(const std::string& name,
                                       std::shared_ptr<CSystemBusSubscription> to,
                                       CGeneralPtr<CAppEvent> event)
    : CAsyncCommand(name, event.get()->eventClass()), _to(std::move(to)), _event(event) {}

CSystemBusDelivery::~CSystemBusDelivery() = default;

void CSystemBusDelivery::execute(int32_t) {
    _to->deliver(_event);
}

} // namespace qel::host
