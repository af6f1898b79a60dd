// bench/leasequery/Requestor.h
#pragma once
// The benchmark's requestor: the kinds of query, what each answer must tell, and a socket
// that sends queries and checks their answers.
#include "bench/leasequery/Bindings.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bench::leasequery {

// A relay agent's address on loopback, the DHCPv4 requestor's.
inline constexpr const char* kRelay = "127.0.0.9";

/// The kind of query (the benchmark's argument "by").
enum class Kind { Address, ClientId, Mac, Address6, ClientId6, Unbound4, Unbound6, Free4, Free6 };

inline bool dhcpv6(Kind kind) {
    return kind == Kind::Address6 || kind == Kind::ClientId6 || kind == Kind::Unbound6 ||
           kind == Kind::Free6;
}
/// What an answer must tell: the binding active, the address unknown, or unassigned.
enum class Answer { Active, Unknown, Unassigned };
inline Answer expected(Kind kind) {
    if (kind == Kind::Unbound4 || kind == Kind::Unbound6)
        return Answer::Unknown;
    if (kind == Kind::Free4 || kind == Kind::Free6)
        return Answer::Unassigned;
    return Answer::Active;
}
inline bool unbound(Kind kind) {
    return expected(kind) != Answer::Active;
}

// Where a DHCPv6 message's options start, after its type and transaction id.
constexpr size_t kOptions6At = 4;

/// Where a requestor sends from and to.
struct Endpoints {
    std::string local;      // the requestor's address (DHCPv4: the relay's, its giaddr)
    uint16_t localPort = 0; // 0 for any
    std::string server;
    uint16_t port = 0;
};

/// The requestor. DHCPv4: a relay agent's DHCPLEASEQUERY, giaddr its own address; DHCPv6: a
/// LEASEQUERY naming the requestor by its own DUID. Unless told, from 127.0.0.9 or ::1 to the
/// host on loopback.
class Requestor {
public:
    Requestor(int family, uint16_t port, bool withPackets)
        : Requestor(family,
                    family == 6 ? Endpoints{"::1", 0, "::1", port}
                                : Endpoints{kRelay, 0, "127.0.0.1", port},
                    withPackets) {}
    Requestor(int family, const Endpoints& at, bool withPackets)
        : _family(family), _withPackets(withPackets) {
        _fd = ::socket(family == 4 ? AF_INET : AF_INET6, SOCK_DGRAM, 0);
        if (family == 6) {
            sockaddr_in6 local{};
            local.sin6_family = AF_INET6;
            local.sin6_port = htons(at.localPort);
            ::inet_pton(AF_INET6, at.local.c_str(), &local.sin6_addr);
            if (::bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
                throw std::runtime_error("cannot bind the requestor");
            _server6.sin6_family = AF_INET6;
            ::inet_pton(AF_INET6, at.server.c_str(), &_server6.sin6_addr);
            _server6.sin6_port = htons(at.port);
            return;
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(at.localPort);
        ::inet_pton(AF_INET, at.local.c_str(), &local.sin_addr);
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            throw std::runtime_error("cannot bind the requestor");
        _server.sin_family = AF_INET;
        ::inet_pton(AF_INET, at.server.c_str(), &_server.sin_addr);
        _server.sin_port = htons(at.port);
        _giaddr = local.sin_addr.s_addr;
    }
    ~Requestor() { ::close(_fd); }
    /// A DHCPv6 answer without a status code tells success (RFC 8415 section 21.13), as
    /// dhcpd answers an unassigned address; the host's answers must carry it.
    void takeAbsentStatusAsSuccess() { _absentIsSuccess = true; }
    Requestor(const Requestor&) = delete;
    Requestor& operator=(const Requestor&) = delete;

    /// Sends the query for binding i.
    void send(Kind kind, int i, uint32_t xid) {
        if (_sent == 0)
            _firstXid = xid;
        ++_sent;
        _lastXid = xid;
        if (_family == 6) {
            _send6(kind, i, xid);
            return;
        }
        unsigned char packet[300] = {};
        packet[0] = qel::BOOTREQUEST;
        std::memcpy(packet + 4, &xid, 4);
        std::memcpy(packet + 24, &_giaddr, 4);
        const uint32_t address = htonl(addressOf(i));
        unsigned char mac[6];
        macOf(i, mac);
        size_t at = kOptionsAt;
        const unsigned char cookie[4] = {99, 130, 83, 99};
        std::memcpy(packet + 236, cookie, 4);
        packet[at++] = qel::DHO_DHCP_MESSAGE_TYPE;
        packet[at++] = 1;
        packet[at++] = qel::DHCPLEASEQUERY;
        if (kind == Kind::Address) {
            std::memcpy(packet + 12, &address, 4);
        } else if (kind == Kind::Unbound4 || kind == Kind::Free4) {
            const uint32_t beside = htonl((addressOf(i) & 0xFFFFFF00u) |
                                          (kind == Kind::Free4 ? kFreeHost : kUnboundHost));
            std::memcpy(packet + 12, &beside, 4);
        } else if (kind == Kind::ClientId) {
            packet[at++] = qel::DHO_DHCP_CLIENT_IDENTIFIER;
            packet[at++] = 7;
            packet[at++] = kHtypeEthernet;
            std::memcpy(packet + at, mac, 6);
            at += 6;
        } else {
            packet[1] = kHtypeEthernet;
            packet[2] = 6;
            std::memcpy(packet + 28, mac, 6);
        }
        // Lease time, client identifier and relay agent information, as requestors ask.
        const unsigned char wanted[] = {qel::DHO_DHCP_PARAMETER_REQUEST_LIST, 3,
                                        qel::DHO_DHCP_LEASE_TIME, qel::DHO_DHCP_CLIENT_IDENTIFIER,
                                        qel::DHO_DHCP_AGENT_OPTIONS};
        std::memcpy(packet + at, wanted, sizeof wanted);
        at += sizeof wanted;
        packet[at++] = qel::DHO_END;
        ::sendto(_fd, packet, at, 0, reinterpret_cast<sockaddr*>(&_server), sizeof _server);
    }

    /// Waits up to 10 s for the answer to one of the queries in flight (xid and binding), and
    /// takes that query off them as `i`; an empty text when the answer tells what `expect`
    /// says (binding i active, or the address beside it unknown or unassigned), else what is
    /// wrong.
    std::string receive(std::vector<std::pair<uint32_t, int>>& inFlight, int& i,
                        Answer expect = Answer::Active) {
        unsigned char answer[1500];
        for (;;) {
            pollfd ready{_fd, POLLIN, 0};
            if (::poll(&ready, 1, 10000) <= 0)
                return "no answer within 10 s";
            const ssize_t n = ::recv(_fd, answer, sizeof answer, 0);
            if (n < static_cast<ssize_t>(_family == 4 ? kOptionsAt : kOptions6At))
                continue;
            uint32_t xid = 0;
            if (_family == 4)
                std::memcpy(&xid, answer + 4, 4);
            else
                xid = (static_cast<uint32_t>(answer[1]) << 16) |
                      (static_cast<uint32_t>(answer[2]) << 8) | answer[3];
            const auto query = std::find_if(inFlight.begin(), inFlight.end(),
                                            [xid](const auto& q) { return q.first == xid; });
            if (query == inFlight.end()) {
                // A query answered before: a second server answers on the link.
                if (_sent > 0 && xid >= _firstXid && xid <= _lastXid)
                    return "a second answer to query " + std::to_string(xid - _firstXid) +
                           ": more than one server answers";
                continue;
            }
            i = query->second;
            inFlight.erase(query);
            if (expect != Answer::Active)
                return _family == 4 ? _checkUnknown(answer, static_cast<size_t>(n), expect)
                                    : _checkUnknown6(answer, static_cast<size_t>(n), expect,
                                                     _absentIsSuccess);
            return _family == 4 ? _check(answer, static_cast<size_t>(n), i)
                                : _check6(answer, static_cast<size_t>(n), i);
        }
    }

    /// Empty when no answer comes within `ms`, with no query in flight; else what came.
    std::string silence(int ms) {
        pollfd ready{_fd, POLLIN, 0};
        if (::poll(&ready, 1, ms) <= 0)
            return std::string();
        unsigned char answer[1500];
        const ssize_t n = ::recv(_fd, answer, sizeof answer, 0);
        return "an answer of " + std::to_string(n) +
               " bytes to no query in flight: more than one server answers";
    }

private:
    // The query's transaction id is the low 24 bits of xid.
    void _send6(Kind kind, int i, uint32_t xid) {
        unsigned char packet[128];
        size_t at = 0;
        packet[at++] = qel::DHCPV6_LEASEQUERY;
        packet[at++] = static_cast<unsigned char>(xid >> 16);
        packet[at++] = static_cast<unsigned char>(xid >> 8);
        packet[at++] = static_cast<unsigned char>(xid);
        const auto header = [&](uint16_t code, size_t length) {
            packet[at++] = static_cast<unsigned char>(code >> 8);
            packet[at++] = static_cast<unsigned char>(code);
            packet[at++] = static_cast<unsigned char>(length >> 8);
            packet[at++] = static_cast<unsigned char>(length);
        };
        // The requestor's own DUID-LL.
        const unsigned char own[kDuidSize] = {0, 3, 0, 1, 0x02, 0xff, 0, 0, 0, 9};
        header(qel::D6O_CLIENTID, sizeof own);
        std::memcpy(packet + at, own, sizeof own);
        at += sizeof own;
        // Query type, link address (none: any link), the query's own option.
        const bool byAddress =
            kind == Kind::Address6 || kind == Kind::Unbound6 || kind == Kind::Free6;
        header(qel::D6O_LQ_QUERY, 17 + 4 + (byAddress ? 24 : kDuidSize));
        packet[at++] = byAddress ? qel::LQ6QT_BY_ADDRESS : qel::LQ6QT_BY_CLIENTID;
        std::memset(packet + at, 0, 16);
        at += 16;
        if (byAddress) {
            header(qel::D6O_IAADDR, 24);
            address6Of(i, packet + at,
                       kind == Kind::Unbound6 ? static_cast<int>(kUnboundHost)
                       : kind == Kind::Free6  ? static_cast<int>(kFreeHost)
                                              : -1);
            at += 16;
            std::memset(packet + at, 0, 8);
            at += 8;
        } else {
            header(qel::D6O_CLIENTID, kDuidSize);
            duidOf(i, packet + at);
            at += kDuidSize;
        }
        ::sendto(_fd, packet, at, 0, reinterpret_cast<sockaddr*>(&_server6), sizeof _server6);
    }

    // A LEASEQUERY-REPLY without a failing status whose client data names the binding's DUID
    // and address with a valid lifetime left.
    static std::string _check6(const unsigned char* answer, size_t n, int i) {
        if (answer[0] != qel::DHCPV6_LEASEQUERY_REPLY)
            return "not a LEASEQUERY-REPLY";
        const auto code = [](const unsigned char* o) { return (o[0] << 8) | o[1]; };
        const auto length = [](const unsigned char* o) {
            return static_cast<size_t>((o[2] << 8) | o[3]);
        };
        unsigned char address[16], duid[kDuidSize];
        address6Of(i, address);
        duidOf(i, duid);
        for (size_t o = kOptions6At; o + 4 <= n && o + 4 + length(answer + o) <= n;
             o += 4 + length(answer + o)) {
            if (code(answer + o) == qel::D6O_STATUS_CODE && length(answer + o) >= 2 &&
                (answer[o + 4] != 0 || answer[o + 5] != 0)) {
                // With the status's message, its printable characters.
                std::string text;
                for (size_t m = o + 6; m < o + 4 + length(answer + o); ++m)
                    if (answer[m] >= 0x20 && answer[m] < 0x7f)
                        text += static_cast<char>(answer[m]);
                return "status " + std::to_string((answer[o + 4] << 8) | answer[o + 5]) + " '" +
                       text + "'";
            }
            if (code(answer + o) != qel::D6O_CLIENT_DATA)
                continue;
            bool ofClient = false, bound = false;
            const size_t end = o + 4 + length(answer + o);
            for (size_t d = o + 4; d + 4 <= end && d + 4 + length(answer + d) <= end;
                 d += 4 + length(answer + d)) {
                const unsigned char* body = answer + d + 4;
                if (code(answer + d) == qel::D6O_CLIENTID && length(answer + d) == kDuidSize)
                    ofClient = std::memcmp(body, duid, kDuidSize) == 0;
                if (code(answer + d) == qel::D6O_IAADDR && length(answer + d) >= 24 &&
                    std::memcmp(body, address, 16) == 0)
                    bound = (body[20] | body[21] | body[22] | body[23]) != 0;
            }
            if (!ofClient)
                return "client data of another DUID";
            return bound ? std::string() : "no valid address of the binding";
        }
        return "no client data";
    }

    // A LEASEQUERY-REPLY without client data whose status is NotConfigured (unknown) or
    // Success (unassigned).
    static std::string _checkUnknown6(const unsigned char* answer, size_t n, Answer expect,
                                      bool absentIsSuccess) {
        if (answer[0] != qel::DHCPV6_LEASEQUERY_REPLY)
            return "not a LEASEQUERY-REPLY";
        int status = -1;
        for (size_t o = kOptions6At; o + 4 <= n;) {
            const uint16_t code = static_cast<uint16_t>((answer[o] << 8) | answer[o + 1]);
            const size_t length = static_cast<size_t>((answer[o + 2] << 8) | answer[o + 3]);
            if (o + 4 + length > n)
                break;
            if (code == qel::D6O_CLIENT_DATA)
                return "client data for an unbound address";
            if (code == qel::D6O_STATUS_CODE && length >= 2)
                status = (answer[o + 4] << 8) | answer[o + 5];
            o += 4 + length;
        }
        const int wanted = expect == Answer::Unknown ? qel::STATUS_NotConfigured : 0;
        if (status < 0 && absentIsSuccess)
            status = 0;
        return status == wanted ? std::string() : "status " + std::to_string(status);
    }

    // A DHCPLEASEUNKNOWN, or a DHCPLEASEUNASSIGNED.
    static std::string _checkUnknown(const unsigned char* answer, size_t n, Answer expect) {
        if (answer[0] != qel::BOOTREPLY)
            return "not a reply";
        for (size_t o = kOptionsAt; o + 2 < n && answer[o] != qel::DHO_END;
             o += answer[o] == 0 ? 1 : 2 + answer[o + 1])
            if (answer[o] == qel::DHO_DHCP_MESSAGE_TYPE)
                return expect == Answer::Unknown
                           ? (answer[o + 2] == qel::DHCPLEASEUNKNOWN ? std::string()
                                                                     : "not DHCPLEASEUNKNOWN")
                           : (answer[o + 2] == qel::DHCPLEASEUNASSIGNED
                                  ? std::string()
                                  : "not DHCPLEASEUNASSIGNED");
        return "no message type";
    }

    std::string _check(const unsigned char* answer, size_t n, int i) const {
        const uint32_t address = htonl(addressOf(i));
        unsigned char mac[6];
        macOf(i, mac);
        if (answer[0] != qel::BOOTREPLY)
            return "not a reply";
        if (std::memcmp(answer + 12, &address, 4) != 0)
            return "ciaddr is not the binding's address";
        if (answer[1] != kHtypeEthernet || answer[2] != 6 || std::memcmp(answer + 28, mac, 6))
            return "chaddr is not the binding's hardware address";
        int type = -1;
        bool relayInfo = false;
        for (size_t o = kOptionsAt; o + 2 < n && answer[o] != qel::DHO_END;
             o += answer[o] == 0 ? 1 : 2 + answer[o + 1]) {
            if (answer[o] == qel::DHO_DHCP_MESSAGE_TYPE)
                type = answer[o + 2];
            relayInfo = relayInfo || answer[o] == qel::DHO_DHCP_AGENT_OPTIONS;
        }
        if (type < 0)
            return "no message type";
        if (type != qel::DHCPLEASEACTIVE)
            return "not DHCPLEASEACTIVE";
        // The stored acknowledgement's relay agent information, as asked for.
        if (_withPackets && !relayInfo)
            return "no relay agent information from the stored packet";
        return std::string();
    }

    int _family;
    int _fd = -1;
    sockaddr_in _server{};
    sockaddr_in6 _server6{};
    uint32_t _giaddr = 0;
    bool _withPackets = false;
    bool _absentIsSuccess = false;
    // The transaction ids sent, which rise one by one.
    uint32_t _firstXid = 0;
    uint32_t _lastXid = 0;
    int64_t _sent = 0;
};

} // namespace bench::leasequery
