// class_b/dhcp/bindprobe/CDHCP6LeaseQuery.h
#pragma once
#include "class_b/dhcp/bindprobe/CLeaseQueryBase.h"

#include <string>
#include <vector>

namespace qel {

/// The lease-query handler of a DHCPv6 context (RFC 5007): turns the reply into a
/// LEASEQUERY-REPLY with the client data of the binding found by address or by client
/// identifier, or with a status code that tells the requestor why there is none.
class CDHCP6LeaseQuery : public CLeaseQueryBase {
public:
    using CLeaseQueryBase::CLeaseQueryBase;

protected:
    int32_t _handle6(const CDHCPQueryContext& query, CDHCPPacket& request,
                     CDHCPPacket& reply) override;

private:
    void _setStatus(uint16_t code, const char* text, COptionPtr container);
    /// Logs the refusal, answers MalformedQuery with the status text and returns kSend6.
    using Binding = CILeaseQueryRecords::Binding;
    /// Keeps the bindings with valid lifetime left, in their order.
    static void _keepActive(std::vector<Binding>& bindings);
    /// The reply to a query that found no active binding, on a link served or not.
    int32_t _noBinding(bool served, CDHCPPacket& reply);
    int32_t _malformed(const CIPAddress& source, const char* logText, const char* status,
                       CDHCPPacket& reply);
    int32_t _queryByAddress(const CIPAddress& source, COptionPtr leaseQuery, CDHCPPacket& reply);
    int32_t _queryByClientId(const CIPAddress& source, const CIPAddress& link,
                             COptionPtr leaseQuery, CDHCPPacket& reply);
    /// One client data option holding an IA address or IA prefix per binding, the DUID and
    /// the time since the latest of their commits.
    void _buildClientData(const std::vector<CILeaseQueryRecords::Binding>& bindings,
                          CDHCPPacket& reply);
};

} // namespace qel
