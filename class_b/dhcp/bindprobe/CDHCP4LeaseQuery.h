// class_b/dhcp/bindprobe/CDHCP4LeaseQuery.h
#pragma once
#include "class_b/dhcp/bindprobe/CLeaseQueryBase.h"

#include <vector>

namespace qel {

/// The lease-query handler of a DHCPv4 context (RFC 4388): finds the client's binding by
/// address, client identifier or hardware address, answers DHCPLEASEACTIVE, UNASSIGNED or
/// UNKNOWN and takes further options from the client's stored packets.
class CDHCP4LeaseQuery : public CLeaseQueryBase {
public:
    using CLeaseQueryBase::CLeaseQueryBase;

    int32_t handleQuery6(const CDHCPQueryContext& query, CDHCPPacket& request,
                         CDHCPPacket& reply) override;
    int32_t handleQuery4(const CDHCPQueryContext& query, CDHCPPacket& request,
                         CDHCPPacket& reply) override;

private:
    using Binding = CILeaseQueryRecords::Binding;

    void _queryByAddress(const CIPAddress& address, CDHCPPacket& request, CDHCPPacket& reply);
    void _queryByClientId(const CHexStore& key, CDHCPPacket& request, CDHCPPacket& reply,
                          COptionPtr ciaddr);
    void _setType(CDHCPPacket& reply, uint8_t type);
    /// Option 91 and the options of the client's history.
    void _report(const Binding& binding, CDHCPPacket& request, CDHCPPacket& reply);
    void _buildReplyOptions(const Binding& binding, int64_t now, CDHCPPacket& request,
                            const std::vector<CILeaseQueryRecords::Packet>& packets,
                            CDHCPPacket& reply);
};

} // namespace qel
