// class_b/dhcp/dhcp_base/tests/support/LeaseQueryWire.h
// Lease queries built by scapy (lq_queries.py), the stored leases the lease-query suites answer
// from with the cases that hold for them, and lease-query answers decoded by tshark.
#pragma once
#include "class_a/standard/tests/support/HexBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace qel::test {

/// What the shell command writes to its standard output; empty when it cannot start.
inline std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

/// Calls `each` with the name and the rest of every "name<TAB>rest" line of the text.
template <class EACH>
void forEachNamedLine(const std::string& text, EACH each) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            each(line.substr(0, tab), line.substr(tab + 1));
    }
}

/// Lease queries by name.
using LeaseQueries = std::map<std::string, std::vector<unsigned char>>;

/// The lease queries lq_queries.py builds with scapy, by name; empty when the script fails.
inline LeaseQueries scapyLeaseQueries() {
    LeaseQueries queries;
    const std::string output = commandOutput(
        "/usr/bin/python3 " + std::string(QEL_BINDPROBE_TEST_DIR) + "/lq_queries.py 2>/dev/null");
    forEachNamedLine(output, [&](const std::string& name, const std::string& hex) {
        queries[name] = qel::test::hexBytes(std::string_view(hex));
    });
    return queries;
}

/// scapy's dissection (lq_dissect.py) of each named answer of the family, as its items with a
/// blank before and after each; the answers file is written at `path`.
inline std::map<std::string, std::string>
scapyDissect(int family, const std::map<std::string, std::string>& answers,
             const std::string& path) {
    static const char* const digits = "0123456789ABCDEF";
    {
        std::ofstream out(path, std::ios::trunc);
        for (const auto& [name, answer] : answers) {
            std::string hex;
            for (unsigned char byte : answer)
                hex += std::string{digits[byte >> 4], digits[byte & 15]};
            out << name << '\t' << family << '\t' << hex << '\n';
        }
    }
    std::map<std::string, std::string> dissected;
    const std::string output = commandOutput("/usr/bin/python3 " +
                                             std::string(QEL_BINDPROBE_TEST_DIR) +
                                             "/lq_dissect.py " + path + " 2>&1");
    forEachNamedLine(output, [&](const std::string& name, const std::string& items) {
        dissected[name] = " " + items + " ";
    });
    return dissected;
}

/// A capture file of DHCP answers as raw IP datagrams (server port to server port, so that
/// the decoder takes them for DHCP), decoded by tshark.
class AnswerCapture {
public:
    explicit AnswerCapture(int family) : _family(family) {}

    void add(const std::string& payload) { _payloads.push_back(payload); }
    size_t size() const { return _payloads.size(); }

    /// tshark's verbose DHCP text of every frame, in order; empty strings when tshark fails.
    std::vector<std::string> decode(const std::string& path) const {
        _write(path);
        const std::string output =
            commandOutput("tshark -r " + path + " -V -O dhcp,dhcpv6 2>/dev/null");
        std::vector<std::string> frames;
        size_t at = 0;
        while ((at = output.find("Frame ", at)) != std::string::npos) {
            if (at != 0 && output[at - 1] != '\n') {
                ++at;
                continue;
            }
            size_t next = output.find("\nFrame ", at + 1);
            frames.push_back(
                output.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
            at = next == std::string::npos ? output.size() : next + 1;
        }
        frames.resize(_payloads.size());
        return frames;
    }

private:
    static void put16(std::string& out, uint32_t v) {
        out += static_cast<char>((v >> 8) & 0xFF);
        out += static_cast<char>(v & 0xFF);
    }
    static void put32le(std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    static uint32_t sum(const std::string& bytes, uint32_t acc = 0) {
        for (size_t i = 0; i < bytes.size(); i += 2) {
            uint32_t word = static_cast<uint8_t>(bytes[i]) << 8;
            if (i + 1 < bytes.size())
                word |= static_cast<uint8_t>(bytes[i + 1]);
            acc += word;
        }
        return acc;
    }
    static uint16_t fold(uint32_t acc) {
        while (acc >> 16)
            acc = (acc & 0xFFFF) + (acc >> 16);
        return static_cast<uint16_t>(~acc & 0xFFFF);
    }
    std::string _datagram(const std::string& payload) const {
        const uint32_t port = _family == 4 ? 67 : 547;
        std::string udp;
        put16(udp, port);
        put16(udp, port);
        put16(udp, static_cast<uint32_t>(payload.size() + 8));
        put16(udp, 0);
        udp += payload;
        std::string ip;
        if (_family == 4) {
            const std::string addresses("\x7F\x00\x00\x01\x7F\x00\x00\x01", 8);
            ip = std::string("\x45\x00", 2);
            put16(ip, static_cast<uint32_t>(udp.size() + 20));
            ip += std::string("\x00\x00\x40\x00\x40\x11\x00\x00", 8) + addresses;
            const uint16_t check = fold(sum(ip));
            ip[10] = static_cast<char>(check >> 8);
            ip[11] = static_cast<char>(check & 0xFF);
            std::string pseudo = addresses + std::string("\x00\x11", 2);
            put16(pseudo, static_cast<uint32_t>(udp.size()));
            const uint16_t u = fold(sum(udp, sum(pseudo)));
            udp[6] = static_cast<char>(u >> 8);
            udp[7] = static_cast<char>(u & 0xFF);
        } else {
            std::string addresses(32, '\0');
            addresses[15] = 1;
            addresses[31] = 1;
            ip = std::string("\x60\x00\x00\x00", 4);
            put16(ip, static_cast<uint32_t>(udp.size()));
            ip += std::string("\x11\x40", 2) + addresses;
            std::string pseudo = addresses;
            put16(pseudo, 0);
            put16(pseudo, static_cast<uint32_t>(udp.size()));
            pseudo += std::string("\x00\x00\x00\x11", 4);
            const uint16_t u = fold(sum(udp, sum(pseudo)));
            udp[6] = static_cast<char>(u >> 8);
            udp[7] = static_cast<char>(u & 0xFF);
        }
        return ip + udp;
    }
    void _write(const std::string& path) const {
        std::string file;
        put32le(file, 0xA1B2C3D4);
        file += std::string("\x02\x00\x04\x00", 4);
        put32le(file, 0);
        put32le(file, 0);
        put32le(file, 65535);
        put32le(file, 101); // raw IP
        uint32_t second = 1;
        for (const std::string& payload : _payloads) {
            const std::string datagram = _datagram(payload);
            put32le(file, second++);
            put32le(file, 0);
            put32le(file, static_cast<uint32_t>(datagram.size()));
            put32le(file, static_cast<uint32_t>(datagram.size()));
            file += datagram;
        }
        std::ofstream(path, std::ios::binary) << file;
    }

    int _family;
    std::vector<std::string> _payloads;
};

/// One query of a table and what tshark must show of its answer.
struct WireCase {
    const char* query;
    std::vector<const char*> decoded; // lines the decoded answer holds; empty: no answer
    std::vector<const char*> absent = {};
};

/// Checks each answered case's frame: decoded without error, with its lines and without the
/// absent ones.
inline void expectDecoded(const std::vector<const WireCase*>& answered,
                          const std::vector<std::string>& frames) {
    for (size_t i = 0; i < answered.size(); ++i) {
        SCOPED_TRACE(answered[i]->query);
        const std::string& text = i < frames.size() ? frames[i] : std::string();
        ASSERT_FALSE(text.empty()) << "tshark decoded nothing";
        // tshark marks what it cannot decode "[Malformed Packet: ...]".
        EXPECT_EQ(text.find("[Malformed"), std::string::npos) << text;
        EXPECT_EQ(text.find("Expert Info (Error"), std::string::npos) << text;
        for (const char* line : answered[i]->decoded)
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        for (const char* line : answered[i]->absent)
            EXPECT_EQ(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

/// Sends each case's query through `exchange(c, query, answer)`, which is true when an answer
/// came; an answer is expected exactly where the case names decoded lines. tshark then decodes
/// the answers, written to the capture file at `path`, and each is checked as expectDecoded does.
template <class EXCHANGE>
void checkAnswers(int family, const LeaseQueries& queries, const std::vector<WireCase>& cases,
                  const std::string& path, EXCHANGE exchange) {
    AnswerCapture capture(family);
    std::vector<const WireCase*> answered;
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.query);
        ASSERT_EQ(queries.count(c.query), 1u);
        std::string answer;
        const bool got = exchange(c, queries.at(c.query), answer);
        EXPECT_EQ(got, !c.decoded.empty());
        if (got && !c.decoded.empty()) {
            capture.add(answer);
            answered.push_back(&c);
        }
    }
    expectDecoded(answered, capture.decode(path));
}

/// The client identifiers of the stored leases below.
inline constexpr const char* kLeaseClient = "01-00-11-22-33-44-55";
inline constexpr const char* kLeaseQueried = "00-01-00-01-00-00-00-01-00-11-22-33-44-77";

/// A binding to store: `left` seconds to run after a commit `ago` seconds back.
struct StoredLease {
    const char* address;
    const char* client;
    int64_t left;
    int64_t ago;
    const char* relay;
};

/// The bindings the tables of storedLeaseCases are answered from: for DHCPv4 two active ones
/// of one client and an expired one, for DHCPv6 one per link of one client.
inline const std::vector<StoredLease>& storedLeases(int family) {
    static const std::vector<StoredLease> v4{
        {"10.0.0.5", kLeaseClient, 1000, 30, "127.0.0.1"},
        {"10.0.0.6", kLeaseClient, 1000, 300, "127.0.0.1"},
        {"10.0.0.7", "01-00-AA-AA-AA-AA-AA", 0, 500, "127.0.0.1"},
    };
    static const std::vector<StoredLease> v6{
        {"2001:db8::5", kLeaseQueried, 100, 30, "2001:db8:1::1"},
        {"2001:db8:2::5", kLeaseQueried, 0, 30, "2001:db8:2::1"},
    };
    return family == 4 ? v4 : v6;
}

/// The answers that hold for the stored leases (and, for DHCPv4, a pool from 10.0.0.1 to
/// 10.0.0.200) whatever history is stored beside them.
inline std::vector<WireCase> storedLeaseCases(int family) {
    if (family == 4)
        return {
            {"v4 by expired address",
             {"DHCP: Lease Unassigned (11)", "Client IP address: 10.0.0.7"},
             {"Option: (61)", "Option: (91)"}},
            {"v4 by free address of a pool",
             {"DHCP: Lease Unassigned (11)", "Client IP address: 10.0.0.9"},
             {"Option: (91)"}},
            {"v4 by address of no pool",
             {"DHCP: Lease Unknown (12)", "Client IP address: 172.16.0.9"},
             {"Option: (91)"}},
            {"v4 by client id",
             {"DHCP: Lease Active (13)", "Client IP address: 10.0.0.5",
              "Associated IP option: 10.0.0.6", "Client last transaction time: ("}},
            {"v4 by unknown client id",
             {"DHCP: Lease Unknown (12)", "Client IP address: 0.0.0.0"},
             {"Option: (91)", "Option: (92)", "Option: (61)"}},
            {"v4 without giaddr", {}},
        };
    return {
        {"v6 by address",
         {"Message type: Leasequery-reply (15)", "Option: Leasequery Client Data (45)",
          "IPv6 address: 2001:db8::5", "Valid lifetime: ", "DUID: 0001000100000001001122334477",
          "Option: Client Last Transaction Time (46)", "DUID: 00030001020000000001"},
         {"Status code"}},
        {"v6 by address naming this server", {"IPv6 address: 2001:db8::5"}},
        {"v6 by address for another server", {}},
        // The binding on the second link has expired: only the first is reported.
        {"v6 by client id",
         {"Option: Leasequery Client Data (45)", "IPv6 address: 2001:db8::5"},
         {"Client Link", "2001:db8:2::5", "Status code"}},
        {"v6 by client id on its link", {"IPv6 address: 2001:db8::5"}, {"Client Link"}},
        {"v6 by client id on another link", {"Status Code: Success (0)"}, {"Client Data"}},
        {"v6 by unknown address", {"Status Code: NotConfigured (9)"}, {"Client Data"}},
        {"v6 by client id without the queried id", {"Status Code: MalformedQuery (8)"}},
        {"v6 of query type 3", {"Status Code: UnknownQueryType (7)"}},
    };
}


} // namespace qel::test
