// class_b/dhcp/dhcp_database/CPrstDHCPObjectEvent.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPObjectEvent.h"

#include <utility>

namespace qel {

CPrstDHCPObjectEvent::CPrstDHCPObjectEvent(int32_t server, const std::string& type,
                                           const std::string& eventClass, int32_t instance,
                                           QuerySpecPtr querySpec)
    : qel::CPrstObjectEvent(server, type, eventClass, instance, std::move(querySpec)) {}

CPrstDHCPObjectEvent::~CPrstDHCPObjectEvent() = default;

} // namespace qel
