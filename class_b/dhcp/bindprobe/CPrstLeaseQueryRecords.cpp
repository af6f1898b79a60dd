// class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.cpp
#include "class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.h"

namespace qel {

CPrstLeaseQueryRecords::CPrstLeaseQueryRecords(CDHCPContext* context) : _context(context) {}

std::vector<CILeaseQueryRecords::Binding>
CPrstLeaseQueryRecords::bindingsByAddress(const CIPAddress&) {
    return {};
}

std::vector<CILeaseQueryRecords::Binding>
CPrstLeaseQueryRecords::bindings4ByClientId(const CHexStore&) {
    return {};
}

std::vector<CILeaseQueryRecords::Binding>
CPrstLeaseQueryRecords::bindings6ByDuid(const CHexStore&, const CIPAddress&) {
    return {};
}

bool CPrstLeaseQueryRecords::inPool(const CIPAddress&) {
    return true;
}

std::vector<CILeaseQueryRecords::Packet>
CPrstLeaseQueryRecords::packetsByPrimaryId(const CHexStore&) {
    return {};
}

std::vector<CILeaseQueryRecords::Packet>
CPrstLeaseQueryRecords::packetsBySecondaryId(const CHexStore&) {
    return {};
}

} // namespace qel
