// host/frontend/CDHCPEngine.h
#pragma once
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CHexStore.h"
#include "class_b/dhcp/dhcp_base/CIBindprobe.h"
#include "class_b/dhcp/dhcp_base/CIFanshare.h"
#include "class_b/dhcp/dhcp_base/CILoadsplit.h"
#include "class_b/dhcp/dhcp_base/CITallyhook.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"
#include "host/frontend/CSenderLogLimit.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace qel {

class CDHCP4Packet;
class CDHCP6Packet;
class CDHCPContext;
class CDHCPPacket;
class CDHCPQueryContext;
class CMasterController;
class CMessage;
} // namespace qel

namespace qel::host {

/// What the host does with one received datagram of a family, as a DHCP server's engine
/// would: a registered datagram query is answered; anything else is parsed as a DHCP packet
/// against the context's catalogue, counted by its message type and, when the load balancer
/// lets this server serve its client, handed to the handlers. A lease query (DHCPv4 type 10,
/// DHCPv6 type 14) goes to the lease-query handler, whose answer is sent to giaddr (DHCPv4) or
/// back to the sender (DHCPv6). One thread calls handle; the handlers may be reconfigured from
/// others (each handler pointer serialises its calls).
class CDHCPEngine {
public:
    /// Counts of what handle did, for the log and the tests.
    struct Counts {
        std::atomic<uint64_t> received{0};
        std::atomic<uint64_t> answered{0};  // registered queries answered
        std::atomic<uint64_t> malformed{0}; // neither a query nor a packet of the family
        std::atomic<uint64_t> declined{0};  // left to another server by the load balancer
        std::atomic<uint64_t> served{0};
        std::atomic<uint64_t> leaseQueries{0}; // lease queries handed to the handler
    };

    /// The controller and the context are not owned.
    CDHCPEngine(CMasterController& controller, CDHCPContext& context);
    ~CDHCPEngine();
    CDHCPEngine(const CDHCPEngine&) = delete;
    CDHCPEngine& operator=(const CDHCPEngine&) = delete;

    void setLoadBalancer(const LoadsplitPtr& balancer) { _balancer = balancer; }
    void setServiceBalancer(const FansharePtr& balancer) { _fanshare = balancer; }
    void setCounters(const CITallyhookPtr& counters) { _counters = counters; }
    void setLeaseQuery(const CIBindprobePtr& handler) { _leaseQuery = handler; }
    /// This server's DUID, which DHCPv6 lease-query replies carry as their server id.
    void setServerDuid(const CHexStore& duid) { _serverDuid = duid; }
    /// The address DHCPv4 lease-query replies name as their server identifier (option 54);
    /// the unspecified address names the one each query came in on.
    void setServerAddress(const CIPAddress& address) { _serverAddress = address; }
    /// The counters handler; empty without the counters plug-in.
    const CITallyhookPtr& counters() const { return _counters; }
    /// Drops the handlers, which must go before their plug-ins are unloaded.
    void releaseHandlers();
    /// The handlers re-read their configuration.
    void reconfigure();

    /// Returns true with the answer to send back to the sender, false when nothing is sent.
    /// Never throws.
    bool handle(const unsigned char* bytes, uint64_t length, const CEndpoint& sender,
                std::string& answer);
    /// The same, with where the answer goes (the sender unless a relayed reply says else).
    bool handle(const unsigned char* bytes, uint64_t length, const CEndpoint& sender,
                std::string& answer, CEndpoint& destination);
    /// The same, with the local address the datagram came in on (unset when not known).
    bool handle(const unsigned char* bytes, uint64_t length, const CEndpoint& sender,
                const CIPAddress& local, std::string& answer, CEndpoint& destination);

    int32_t family() const { return _family; }
    CMasterController& controller() const { return _controller; }
    const Counts& counts() const { return _counts; }
    /// Datagrams handled so far.
    uint64_t processed() const { return _processed.load(); }

private:
    bool _handle(const unsigned char* bytes, uint64_t length, const CEndpoint& sender,
                 const CIPAddress& local, std::string& answer, CEndpoint& destination);
    /// Parses the datagram into the engine's DHCPv4 packet and fills the query context and
    /// the elapsed seconds; returns the message type.
    uint8_t _readPacket4(const unsigned char* bytes, uint64_t length, CDHCPQueryContext& query,
                         uint32_t& secs);
    /// The same for DHCPv6, into the engine's DHCPv6 packet.
    uint8_t _readPacket6(const unsigned char* bytes, uint64_t length, CDHCPQueryContext& query,
                         uint32_t& secs);
    /// Builds the reply skeleton, asks the handler and writes the reply to send.
    bool _leaseQuery4(const CDHCPQueryContext& query, CDHCPPacket& request,
                      const CEndpoint& sender, const CIPAddress& local, std::string& answer,
                      CEndpoint& destination);
    bool _leaseQuery6(const CDHCPQueryContext& query, CDHCPPacket& request, std::string& answer);
    void _serve(const CDHCPQueryContext& query, const CEndpoint& sender);
    COptionFactoryPtr _factory() const;
    /// Appends a copy of the first top-level option of the tag, when there is one.
    void _copyOption(CDHCPPacket& from, CDHCPPacket& to, int32_t tag);
    /// Raises the counter when there is a counters handler.
    void _count(int32_t counter);
    void _log(const CMessage& message);
    /// Logs a packet-level failure of a received datagram with its sender, at most one line
    /// per sender address per second, with the count of the lines held back.
    void _logReceived(int32_t severity, const CMessage& message, const CEndpoint& sender);
    /// The same through the given limit.
    void _logLimited(CSenderLogLimit& limit, int32_t severity, const CMessage& message,
                     const CEndpoint& sender);
    /// Whether the fixed header of a DHCPv4 lease query can be answered (RFC 4388 section
    /// 6.3: a request whose hlen fits chaddr); else counts and logs the drop.
    bool _wellFormedLeaseQuery4(const unsigned char* bytes, const CEndpoint& sender);
    /// The failures the packet's read kept, as one line.
    void _logReadFailures(const CDHCPPacket& packet, const CEndpoint& sender);

    CMasterController& _controller;
    CDHCPContext& _context;
    int32_t _family;
    LoadsplitPtr _balancer;
    FansharePtr _fanshare;
    CITallyhookPtr _counters;
    CIBindprobePtr _leaseQuery;
    CHexStore _serverDuid;
    CIPAddress _serverAddress{static_cast<int32_t>(CIPAddress::UNKNOWN)};
    Counts _counts;
    std::atomic<uint64_t> _processed{0};
    CSenderLogLimit _receiveLog;
    /// Malformed lease queries: one line a minute per sender.
    CSenderLogLimit _leaseQueryLog{60000};
    /// The packets each datagram is read into and each lease-query reply is written from,
    /// made once and emptied for each use (handle's thread alone uses them).
    std::unique_ptr<CDHCP4Packet> _received4;
    std::unique_ptr<CDHCP6Packet> _received6;
    std::unique_ptr<CDHCP4Packet> _reply4;
    std::unique_ptr<CDHCP6Packet> _reply6;
};

} // namespace qel::host
