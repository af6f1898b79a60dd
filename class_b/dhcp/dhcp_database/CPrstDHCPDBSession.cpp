// class_b/dhcp/dhcp_database/CPrstDHCPDBSession.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPDBSession.h"

namespace qel {

// Recovers the DHCP context from a general session pointer by a checked downcast; null or another
// kind gives null.
CPrstDHCPDBSession::~CPrstDHCPDBSession() = default;

CPrstDHCPContext* CPrstDHCPDBSession::dhcpContextOf(const qel::CPrstDBSession* session) {
    const auto* dhcp = dynamic_cast<const CPrstDHCPDBSession*>(session);
    return dhcp == nullptr ? nullptr : dhcp->dhcpContext();
}

} // namespace qel
