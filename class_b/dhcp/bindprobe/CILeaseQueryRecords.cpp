// class_b/dhcp/bindprobe/CILeaseQueryRecords.cpp
#include "class_b/dhcp/bindprobe/CILeaseQueryRecords.h"

namespace qel {

// Fallbacks for records that implement just the pure look-ups. Each default either forwards to a
// simpler look-up of the same object or gives the answer that stands for not known, so a handler
// can call the richer methods on any records and do the rest with further look-ups.
CILeaseQueryRecords::~CILeaseQueryRecords() = default;

int64_t CILeaseQueryRecords::preferredLifetime(int32_t, bool) {
    return -1;
}

std::vector<CILeaseQueryRecords::Binding>
CILeaseQueryRecords::bindings4ByClientIdOfEitherId(const CHexStore& clientId) {
    return bindings4ByClientId(clientId);
}

bool CILeaseQueryRecords::bindings6ByAddressWithClients(const CIPAddress& address,
                                                        std::vector<Binding>& atAddress,
                                                        std::vector<Binding>& ofClients) {
    atAddress = bindingsByAddress(address);
    // Emptied so that a vector used before carries no earlier client's bindings beside the false.
    ofClients.clear();
    return false;
}

bool CILeaseQueryRecords::servesLink(const CIPAddress& link) {
    return inPool(link);
}

void CILeaseQueryRecords::packetsBySecondaryAndPrimaryId(const CHexStore& id,
                                                         std::vector<Packet>& bySecondary,
                                                         std::vector<Packet>& byPrimary) {
    bySecondary = packetsBySecondaryId(id);
    byPrimary = packetsByPrimaryId(id);
}

} // namespace qel
