// class_b/dhcp/bindprobe/CDHCP4LeaseQuery.h
#pragma once
#include "class_b/dhcp/bindprobe/CLeaseQueryBase.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class CDHCP4Packet;

/// The lease-query handler of a DHCPv4 context (RFC 4388): finds the client's binding by
/// address, client identifier or hardware address, answers DHCPLEASEACTIVE, UNASSIGNED or
/// UNKNOWN and takes further options from the client's stored packets.
class CDHCP4LeaseQuery : public CLeaseQueryBase {
public:
    using CLeaseQueryBase::CLeaseQueryBase;

protected:
    int32_t _handle4(const CDHCPQueryContext& query, CDHCPPacket& request,
                     CDHCPPacket& reply) override;

private:
    using Binding = CILeaseQueryRecords::Binding;
    using Packet = CILeaseQueryRecords::Packet;
    /// The stored packets of a primary id read already, if any.
    struct Known {
        const CHexStore* id;
        const std::vector<Packet>* packets;
    };
    /// The last stored packet of each type, rebuilt from its bytes.
    using History = std::map<std::string, std::unique_ptr<CDHCP4Packet>>;
    void _queryByAddress(const CIPAddress& address, CDHCPPacket& request, CDHCPPacket& reply);
    /// Answers from the bindings of one client identifier (none: DHCPLEASEUNKNOWN).
    void _queryByClientId(const std::vector<Binding>& bindings, CDHCPPacket& request,
                          CDHCPPacket& reply, COptionPtr ciaddr, Known known);
    void _setType(CDHCPPacket& reply, uint8_t type);
    /// Option 91, the client's hardware fields and the options of its history (the known
    /// packets when they are the binding's client's), for an active binding.
    void _report(const Binding& binding, CDHCPPacket& request, CDHCPPacket& reply, Known known);
    /// Puts the client's htype, hlen and chaddr into the reply: from its latest stored packet
    /// that has them, else from a client identifier of the hardware form.
    void _setHardware(const Binding& binding, const History& history, CDHCPPacket& reply);
    /// The requested options, else the stored acknowledgement's; warns when the history has
    /// nothing to add.
    void _buildReplyOptions(const Binding& binding, int64_t now, CDHCPPacket& request,
                            const History& history, CDHCPPacket& reply);
    /// The requested options from the merged history; false when it holds none.
    bool _addRequestedOptions(const Binding& binding, int64_t now, const COptionPtr& requested,
                              const History& history, CDHCPPacket& reply);
    /// The timers, then the options of the stored acknowledgement; false without one.
    bool _addAckOptions(const Binding& binding, int64_t now, const History& history,
                        CDHCPPacket& reply);
    /// A timer (see _addTimer) or the client identifier (61) from the binding; false for a
    /// tag the binding does not answer. `filtered`: the option filter applies (a requested
    /// option); an answer without a request list takes every option.
    bool _addBindingOption(const Binding& binding, int64_t now, uint32_t tag,
                           const History& history, CDHCPPacket& reply, bool filtered);
    /// Lease time (51) as left, renewal and rebinding time (58, 59) as granted less the time
    /// since the last transaction, for an active binding and an option the reply lacks (and
    /// the filter allows, when `filtered`).
    void _addTimer(const Binding& binding, int64_t now, uint32_t tag, const History& history,
                   CDHCPPacket& reply, bool filtered);
};

} // namespace qel
