// class_a/prst_generic/CPrstObjectEvent.cpp
#include "class_a/prst_generic/CPrstObjectEvent.h"

namespace qel {

CPrstObjectEvent::CPrstObjectEvent(int32_t server, const std::string& type,
                                   const std::string& eventClass, int32_t instance,
                                   QuerySpecPtr querySpec, int family)
    : CAppEvent(server, type, eventClass, instance), _instanceNumber(instance),
      _querySpec(std::move(querySpec)), _family(family) {}

CPrstObjectEvent::~CPrstObjectEvent() = default;

CPrstObjectEvent* CPrstObjectEvent::fromAppEvent(CGeneralPtr<CAppEvent> event) {
    return dynamic_cast<CPrstObjectEvent*>(event.get());
}

} // namespace qel
