// host/bus/CSystemBusDelivery.cpp
#include "host/bus/CSystemBusDelivery.h"

#include "host/bus/CSystemBusSubscription.h"

#include <malloc.h>

namespace qel::host {

CSystemBusDelivery::CSystemBusDelivery(const std::string& name,
                                       std::shared_ptr<CSystemBusSubscription> to,
                                       CGeneralPtr<CAppEvent> event, std::shared_ptr<Count> count)
    : CAsyncCommand(name, event.get()->eventClass()), _to(std::move(to)), _event(event),
      _count(std::move(count)) {
    ++_count->existing;
    ++_count->sinceQuiet;
}

CSystemBusDelivery::~CSystemBusDelivery() {
    // The event goes first, so that what it held is free when the burst is given back.
    _event = CGeneralPtr<CAppEvent>();
    if (--_count->existing == 0 && _count->sinceQuiet.exchange(0) >= kGiveBackAfter)
        ::malloc_trim(0);
}

void CSystemBusDelivery::execute(int32_t) {
    _to->deliver(_event);
}

} // namespace qel::host
