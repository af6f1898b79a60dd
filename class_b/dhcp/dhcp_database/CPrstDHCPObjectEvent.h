// class_b/dhcp/dhcp_database/CPrstDHCPObjectEvent.h
#pragma once
#include "class_a/prst_generic/CPrstObjectEvent.h"

#include <cstdint>
#include <string>

namespace qel {

/// The system-bus event of a changed DHCP persistent object; its class is the object type
/// name of the record's class ("address_binding", "policy", ...).
class CPrstDHCPObjectEvent : public qel::CPrstObjectEvent {
public:
    CPrstDHCPObjectEvent(int32_t server, const std::string& type, const std::string& eventClass,
                         int32_t instance, QuerySpecPtr querySpec);
    ~CPrstDHCPObjectEvent() override;
};

} // namespace qel
