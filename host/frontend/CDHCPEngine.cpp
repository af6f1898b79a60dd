// host/frontend/CDHCPEngine.cpp
#include "host/frontend/CDHCPEngine.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP4ReplySkeleton.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CDHCPMetricEnums.h"
#include "class_b/dhcp/dhcp_base/CDHCPQueryContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"
#include "host/CHostAddress.h"
#include "host/frontend/CCaughtFailure.h"
#include "host/frontend/CCounterSampler.h"

#include <exception>

namespace qel::host {

namespace {

// The secs field's offset in the fixed header.
constexpr uint64_t kSecsOffset = 8;
constexpr int32_t kUnknownType = -1;

using Metric = CDHCPMetricEnums;

// The counter of a message type; kUnknownType for a type that has none.
int32_t typeCounter4(uint8_t type) {
    static const int32_t kCounters[] = {
        Metric::PacketsV4BootpRequest, Metric::PacketsV4Discover,
        Metric::PacketsV4Offer,        Metric::PacketsV4Request,
        Metric::PacketsV4Decline,      Metric::PacketsV4Ack,
        Metric::PacketsV4Nak,          Metric::PacketsV4Release,
        Metric::PacketsV4Inform,       Metric::PacketsV4ForceRenew,
        Metric::PacketsV4LeaseQuery,   Metric::PacketsV4LeaseUnassigned,
        Metric::PacketsV4LeaseUnknown, Metric::PacketsV4LeaseActive,
    };
    // A request without option 53 is BOOTP (the packet reads it as bootp-request).
    if (type == CDHCP4MsgType::kBootpRequest)
        return Metric::PacketsV4BootpRequest;
    if (type == CDHCP4MsgType::kBootpReply)
        return Metric::PacketsV4BootpReply;
    return type >= DHCPDISCOVER && type <= DHCPLEASEACTIVE ? kCounters[type] : kUnknownType;
}

int32_t typeCounter6(uint8_t type) {
    static const int32_t kCounters[] = {
        kUnknownType,
        Metric::PacketsV6Solicit,
        Metric::PacketsV6Advertise,
        Metric::PacketsV6Request,
        Metric::PacketsV6Confirm,
        Metric::PacketsV6Renew,
        Metric::PacketsV6Rebind,
        Metric::PacketsV6Reply,
        Metric::PacketsV6Release,
        Metric::PacketsV6Decline,
        Metric::PacketsV6Reconfig,
        Metric::PacketsV6InfoReq,
        Metric::PacketsV6RelayForward,
        Metric::PacketsV6RelayReply,
        Metric::PacketsV6LeaseQuery,
        Metric::PacketsV6LeaseQueryReply,
    };
    return type >= DHCPV6_SOLICIT && type <= DHCPV6_LEASEQUERY_REPLY ? kCounters[type]
                                                                     : kUnknownType;
}

} // namespace

CDHCPEngine::CDHCPEngine(CMasterController& controller, CDHCPContext& context)
    : _controller(controller), _context(context), _family(context.protocolFamily().value()) {}

CDHCPEngine::~CDHCPEngine() = default;

void CDHCPEngine::releaseHandlers() {
    _balancer = LoadsplitPtr();
    _fanshare = FansharePtr();
    _counters = CITallyhookPtr();
    _leaseQuery = CIBindprobePtr();
}

void CDHCPEngine::reconfigure() {
    if (_balancer.get() != nullptr)
        _balancer->reconfigure();
    if (_leaseQuery.get() != nullptr)
        _leaseQuery->reconfigure();
}

bool CDHCPEngine::handle(const unsigned char* bytes, uint64_t length, const CEndpoint& sender,
                         std::string& answer) {
    CEndpoint destination = sender;
    return handle(bytes, length, sender, answer, destination);
}

bool CDHCPEngine::handle(const unsigned char* bytes, uint64_t length, const CEndpoint& sender,
                         std::string& answer, CEndpoint& destination) {
    static const CIPAddress unknown(static_cast<int32_t>(CIPAddress::UNKNOWN));
    return handle(bytes, length, sender, unknown, answer, destination);
}

bool CDHCPEngine::handle(const unsigned char* bytes, uint64_t length, const CEndpoint& sender,
                         const CIPAddress& local, std::string& answer, CEndpoint& destination) {
    bool reply = false;
    destination = sender;
    try {
        reply = _handle(bytes, length, sender, local, answer, destination);
    } catch (...) {
        CCaughtFailure::report(_controller);
    }
    _processed.fetch_add(1);
    return reply;
}

bool CDHCPEngine::_handle(const unsigned char* bytes, uint64_t length, const CEndpoint& sender,
                          const CIPAddress& local, std::string& answer,
                          CEndpoint& destination) {
    _counts.received.fetch_add(1);
    _count(Metric::PacketsInput);
    if (length == 0) {
        _counts.malformed.fetch_add(1);
        _count(Metric::PacketsRecvEmpty);
        return false;
    }
    const int queryLength = length > 256 ? 256 : static_cast<int>(length);
    if (_controller.lookupQueryResponse(reinterpret_cast<const char*>(bytes), queryLength,
                                        answer) &&
        length == static_cast<uint64_t>(queryLength)) {
        // The counters tell about every client: they go to this machine's own tools only.
        if (CCounterSampler::isCountersQuery(bytes, length) && !CHostAddress::isLoopback(sender)) {
            _logReceived(CException::Warning,
                         CMessage("Refused the datagram query '%1' from %2, which is no loopback "
                                  "address.")
                             << std::string(reinterpret_cast<const char*>(bytes), length)
                             << sender.string(),
                         sender);
            answer.clear();
            return false;
        }
        _counts.answered.fetch_add(1);
        _count(Metric::PacketsQueryResponse);
        _log(CMessage("Answered the datagram query '%1' from %2.")
             << std::string(reinterpret_cast<const char*>(bytes), length) << sender.string());
        return true;
    }
    CDHCPQueryContext query{CProtocolFamily(_family)};
    query.setSource(sender.ip_address());
    query.serverDuid() = _serverDuid;
    uint32_t secs = 0;
    CDHCPPacket* packet = nullptr;
    uint8_t type = 0;
    try {
        if (_family == 4) {
            type = _readPacket4(bytes, length, query, secs);
            packet = _received4.get();
        } else {
            type = _readPacket6(bytes, length, query, secs);
            packet = _received6.get();
        }
    } catch (CException& e) {
        _counts.malformed.fetch_add(1);
        _count(Metric::PacketsParseFail);
        _logReceived(CException::Debug,
                     CMessage("Dropped a datagram from %1 that is no DHCPv%2 packet: %3 %4")
                         << sender.string() << _family << e.message().text()
                         << e.reason().text(),
                     sender);
        return false;
    }
    _logReadFailures(*packet, sender);
    // A lease query asks about other clients: no load balancing by the requestor's key.
    if (_leaseQuery.get() != nullptr && _family == 4 && type == DHCPLEASEQUERY)
        return _wellFormedLeaseQuery4(bytes, sender) &&
               _leaseQuery4(query, *packet, sender, local, answer, destination);
    if (_leaseQuery.get() != nullptr && _family == 6 && type == DHCPV6_LEASEQUERY)
        return _leaseQuery6(query, *packet, answer);
    if (_balancer.get() != nullptr && !_balancer->isServed(query, secs)) {
        _counts.declined.fetch_add(1);
        _log(CMessage("The load balancer leaves client %1 from %2 to another server.")
             << query.clientKey().string() << sender.string());
        return false;
    }
    _serve(query, sender);
    return false;
}

uint8_t CDHCPEngine::_readPacket4(const unsigned char* bytes, uint64_t length,
                                  CDHCPQueryContext& query, uint32_t& secs) {
    // One packet reads every datagram: the options of its fixed header are made once and
    // refilled by each read (a read begins from an empty store and no failures).
    if (!_received4) {
        _received4 = std::make_unique<CDHCP4Packet>(&_context, "received");
        _received4->setKeepReadFailures(true);
    }
    CDHCP4Packet& packet = *_received4;
    packet.unknownSetFromRaw(bytes, length, CIPAddress(static_cast<int32_t>(CIPAddress::UNKNOWN)));
    const uint8_t type = packet.messageType().value();
    const int32_t counter = typeCounter4(type);
    _count(counter == kUnknownType ? Metric::PacketsUnknownType : counter);
    // The whole client identifier, else the hardware address of hlen octets.
    const CHexStore key = packet.options()->defined(CTagPath(DHO_DHCP_CLIENT_IDENTIFIER))
                              ? packet.clientIdentifier()
                              : packet.hardwareAddress();
    query.clientKey().set(key.rawData(), key.size());
    // The packet parsed, so its fixed header is there.
    secs = (static_cast<uint32_t>(bytes[kSecsOffset]) << 8) | bytes[kSecsOffset + 1];
    return type;
}

uint8_t CDHCPEngine::_readPacket6(const unsigned char* bytes, uint64_t length,
                                  CDHCPQueryContext& query, uint32_t& secs) {
    // As for DHCPv4: a read begins from an empty message, no relays and no failures.
    if (!_received6) {
        _received6 = std::make_unique<CDHCP6Packet>(&_context, "received");
        _received6->setKeepReadFailures(true);
    }
    CDHCP6Packet& packet = *_received6;
    packet.unknownSetFromRaw(bytes, length, CIPAddress(static_cast<int32_t>(CIPAddress::UNKNOWN)));
    // The outermost message type: a relayed message counts as relay-forward.
    const int32_t counter = typeCounter6(bytes[0]);
    _count(counter == kUnknownType ? Metric::PacketsUnknownType : counter);
    COptionPtr message = packet.options();
    COptionPtr found;
    if (message->findInstance(CTagPath(D6O_CLIENTID), found) >= 0 && found.isValid()) {
        const CHexStore duid = CValueTypeConverter::asHexStore(found, 0);
        query.clientKey().set(duid.rawData(), duid.size());
    }
    // Elapsed time is in hundredths of a second.
    if (message->findInstance(CTagPath(D6O_ELAPSED_TIME), found) >= 0 && found.isValid())
        secs = CValueTypeConverter::asUShort(found, 0) / 100u;
    return bytes[0];
}

bool CDHCPEngine::_leaseQuery4(const CDHCPQueryContext& query, CDHCPPacket& request,
                               const CEndpoint& sender, const CIPAddress& local,
                               std::string& answer, CEndpoint& destination) {
    _counts.leaseQueries.fetch_add(1);
    if (!_reply4)
        _reply4 = std::make_unique<CDHCP4Packet>(&_context, "lq-reply");
    CDHCP4Packet& reply = *_reply4;
    reply.clear();
    // The whole answer is made under one scope of the catalogue.
    const COptionFactoryPtr factory = _factory();
    COptionFactory::CatalogueScope catalogue(*factory.get());
    CDHCP4ReplySkeleton::fill(static_cast<CDHCP4Packet&>(request), reply);
    if (_leaseQuery->handleQuery4(query, request, reply) != CIBindprobe::kSend4)
        return false;
    // Every reply names this server (RFC 2131 section 4.3.1): the listener's own address,
    // else, on a wildcard listener, the one the query came in on.
    const auto named = [](const CIPAddress& a) { return a.isSet() && !a.isZero(); };
    const CIPAddress& own = named(_serverAddress) ? _serverAddress : local;
    if (named(own)) {
        reply.options()->erase(CTagPath(DHO_DHCP_SERVER_IDENTIFIER));
        COptionPtr server =
            factory->createByTag(DHO_DHCP_SERVER_IDENTIFIER, CVendorID(0), nullptr, true);
        CValueTypeInserter::push_back(own, server);
        reply.options()->append(server, CTagPath());
    }
    uint64_t length = 0;
    const unsigned char* out = reply.serializeAsServer(length);
    answer.assign(reinterpret_cast<const char*>(out), length);
    const int32_t counter = typeCounter4(reply.messageType().value());
    if (counter != kUnknownType)
        _count(counter);
    COptionPtr giaddr;
    if (reply.options()->findInstance(CTagPath(DHCP4_GIADDR), giaddr) >= 0 && giaddr.isValid() &&
        giaddr->valueCount() != 0)
        destination = CEndpoint(CValueTypeConverter::asIPAddress(giaddr, 0), sender.port());
    return true;
}

bool CDHCPEngine::_leaseQuery6(const CDHCPQueryContext& query, CDHCPPacket& request,
                               std::string& answer) {
    _counts.leaseQueries.fetch_add(1);
    if (!_reply6)
        _reply6 = std::make_unique<CDHCP6Packet>(&_context, "lq-reply");
    CDHCP6Packet& reply = *_reply6;
    reply.clear();
    const COptionFactoryPtr factory = _factory();
    COptionFactory::CatalogueScope catalogue(*factory.get());
    _copyOption(request, reply, DHCP6_TRANSACTION_ID);
    if (!_serverDuid.isEmpty()) {
        COptionPtr server = factory->createByTag(D6O_SERVERID, CVendorID(0), nullptr, true);
        CValueTypeInserter::push_back(_serverDuid, server);
        reply.options()->append(server, CTagPath());
    }
    if (_leaseQuery->handleQuery6(query, request, reply) != CIBindprobe::kSend6)
        return false;
    uint64_t length = 0;
    const unsigned char* out = reply.serializeAsServer(length);
    answer.assign(reinterpret_cast<const char*>(out), length);
    _count(Metric::PacketsV6LeaseQueryReply);
    return true;
}

void CDHCPEngine::_copyOption(CDHCPPacket& from, CDHCPPacket& to, int32_t tag) {
    COptionPtr found;
    if (from.options()->findInstance(CTagPath(static_cast<uint32_t>(tag)), found) >= 0 &&
        found.isValid())
        to.options()->append(_factory()->duplicate(found), CTagPath());
}

COptionFactoryPtr CDHCPEngine::_factory() const {
    return _context.familyProvider()->optionFactory();
}

void CDHCPEngine::_serve(const CDHCPQueryContext& query, const CEndpoint& sender) {
    _counts.served.fetch_add(1);
    if (_fanshare.get() != nullptr)
        _fanshare->notify();
    _log(CMessage("Serving client %1 from %2.") << query.clientKey().string() << sender.string());
}

void CDHCPEngine::_count(int32_t counter) {
    if (_counters.get() != nullptr)
        _counters->increment(counter);
}

void CDHCPEngine::_log(const CMessage& message) {
    CControllerReport::log(&_controller, CException::Debug, message);
}

bool CDHCPEngine::_wellFormedLeaseQuery4(const unsigned char* bytes, const CEndpoint& sender) {
    // The packet parsed, so its fixed header is there.
    const uint8_t op = bytes[0], hlen = bytes[2];
    if (op == BOOTREQUEST && hlen <= 16)
        return true;
    _counts.malformed.fetch_add(1);
    _count(Metric::PacketsParseFail);
    _logLimited(_leaseQueryLog, CException::Warning,
                CMessage("Dropping lease-query from host '%1'. The header's op is %2 and its "
                         "hlen %3.")
                    << sender.string() << static_cast<uint32_t>(op)
                    << static_cast<uint32_t>(hlen),
                sender);
    return false;
}

void CDHCPEngine::_logReceived(int32_t severity, const CMessage& message,
                               const CEndpoint& sender) {
    _logLimited(_receiveLog, severity, message, sender);
}

void CDHCPEngine::_logLimited(CSenderLogLimit& limit, int32_t severity, const CMessage& message,
                              const CEndpoint& sender) {
    CILogger* logger = _controller.logger();
    if (logger == nullptr)
        return;
    uint64_t suppressed = 0;
    if (!limit.admit(sender.ip_address().string(), suppressed))
        return;
    if (suppressed == 0) {
        logger->log(severity, message, 0);
        return;
    }
    CMessage line = message;
    logger->log(severity,
                CMessage("%1 (%2 more from this sender suppressed.)")
                    << line.text() << std::to_string(suppressed),
                0);
}

void CDHCPEngine::_logReadFailures(const CDHCPPacket& packet, const CEndpoint& sender) {
    CException* failure = packet.readFailure();
    if (failure == nullptr)
        return;
    _logReceived(CException::Error,
                 CMessage("DHCPv%1 packet from %2 read in part (%3 failures): %4 %5")
                     << _family << sender.string() << packet.readFailures()
                     << failure->message().text() << failure->reason().text(),
                 sender);
}
} // namespace qel::host
