// class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.h
#pragma once
#include "class_b/dhcp/bindprobe/CILeaseQueryRecords.h"

class CDHCPContext;

namespace qel {

/// The lease-query records of a DHCP context as the persistent DHCP classes hold them, read
/// on the calling thread's persistence session.
class CPrstLeaseQueryRecords : public CILeaseQueryRecords {
public:
    explicit CPrstLeaseQueryRecords(CDHCPContext* context);

    std::vector<Binding> bindingsByAddress(const CIPAddress& address) override;
    std::vector<Binding> bindings4ByClientId(const CHexStore& clientId) override;
    std::vector<Binding> bindings6ByDuid(const CHexStore& duid, const CIPAddress& link) override;
    bool inPool(const CIPAddress& address) override;
    std::vector<Packet> packetsByPrimaryId(const CHexStore& id) override;
    std::vector<Packet> packetsBySecondaryId(const CHexStore& id) override;

private:
    CDHCPContext* _context;
};

} // namespace qel
