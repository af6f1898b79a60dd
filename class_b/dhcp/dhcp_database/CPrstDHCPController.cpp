// class_b/dhcp/dhcp_database/CPrstDHCPController.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"

namespace qel {

// Recovers the DHCP context from a general persistence controller pointer by a checked downcast;
// null or another kind of controller gives null.
CPrstDHCPController::~CPrstDHCPController() = default;

CPrstDHCPContext* CPrstDHCPController::dhcpContextOf(const qel::CPrstController* controller) {
    const auto* dhcp = dynamic_cast<const CPrstDHCPController*>(controller);
    return dhcp == nullptr ? nullptr : dhcp->dhcpContext();
}

} // namespace qel
