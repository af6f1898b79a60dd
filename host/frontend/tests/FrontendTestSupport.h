// host/frontend/tests/FrontendTestSupport.h
#pragma once
#include "class_a/extended/tests/TestController.h"
#include "class_a/standard/CHexStore.h"
#include "host/frontend/CDHCPEngine.h"
#include "host/frontend/CDHCPFrontend.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace qel::host::test {

using qel::CHexStore;
using qel::test::TestController;

struct PacketRow {
    const char* name;
    int family;
    const char* bytes; // hex
    const char* key;   // the client key the load balancer hashes, hex
    int bucket;        // that key's bucket by the RFC's algorithm
    uint32_t secs;     // the packet's elapsed seconds
};
// Written by scapy_packets.py (scapy builds the packets; the RFC model gives the buckets).
inline const PacketRow kPackets[] = {
    {"discover with client id", 4,
     "010106000000100100000000000000000000000000000000000000000011223344550000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000638253633501013D0701001122334455FF",
     "01001122334455", 223, 0},
    {"discover by hardware address", 4,
     "010106000000100200000000000000000000000000000000000000000011223344660000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000063825363350101FF",
     "001122334466", 167, 0},
    {"request after ten seconds", 4,
     "0101060000001003000A0000000000000000000000000000000000000011223344660000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "00000006382536335010332040A000005FF",
     "001122334466", 167, 10},
    {"inform after nine seconds", 4,
     "0101060000001004000900000A0000090000000000000000000000000011223344660000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000063825363350108FF",
     "001122334466", 167, 9},
    {"discover with a 20-byte client id", 4,
     "010106000000100500000000000000000000000000000000000000000011223344660000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000638253633501013D14303132333435363738393A3B3C3D3E3F40414243FF",
     "303132333435363738393A3B3C3D3E3F40414243", 141, 0},
    {"discover with 16 hardware octets", 4,
     "01201000000010060000000000000000000000000000000000000000A0A1A2A3A4A5A6A7A8A9AAABACADAEAF00000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000063825363350101FF",
     "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF", 249, 0},
    {"relayed discover", 4,
     "0101060100001007000000000000000000000000000000000A0100010011223344660000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000638253633501015206010465746830FF",
     "001122334466", 167, 0},
    {"bootp request without options", 4,
     "010106000000100800000000000000000000000000000000000000000011223344660000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000063825363FF",
     "001122334466", 167, 0},
    {"solicit", 6,
     "016000010001000E000100012A3B4C5D0011223344770008000200000003000C000000010000000000000000",
     "000100012A3B4C5D001122334477", 243, 0},
    {"request after ten seconds", 6,
     "036000020001000A000300010011223344880002000A0003000100AABBCCDDEE0008000203E80003000C000000020"
     "000000000000000",
     "00030001001122334488", 50, 10},
    {"solicit with a 20-byte duid after nine seconds", 6,
     "0160000300010014000200007ED9404142434445464748494A4B4C4D0008000203E70003000C00000003000000000"
     "0000000",
     "000200007ED9404142434445464748494A4B4C4D", 178, 9},
    {"relayed solicit", 6,
     "0C0020010DB8000000000000000000000001FE8000000000000000000000000000010009002C016000040001000E0"
     "00100012A3B4C5D0011223344770008000200000003000C000000040000000000000000",
     "000100012A3B4C5D001122334477", 243, 0},
    {"information request", 6, "0B6000050001000A000300010011223344880008000200FA",
     "00030001001122334488", 50, 2},
};

inline std::vector<unsigned char> bytesOf(const std::string& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string hbaText(std::initializer_list<int> buckets, unsigned char fill = 0x00) {
    CHexStore hba;
    hba.assign(32, fill);
    for (int b : buckets)
        hba.rawData()[b >> 3] ^= static_cast<unsigned char>(1u << (b & 7));
    return hba.string();
}

/// The family's loopback address with the port; returns its size.
inline socklen_t loopbackAddress(int family, uint16_t port, sockaddr_storage& address) {
    address = sockaddr_storage{};
    if (family == 4) {
        auto* in = reinterpret_cast<sockaddr_in*>(&address);
        in->sin_family = AF_INET;
        in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        in->sin_port = htons(port);
        return sizeof(sockaddr_in);
    }
    auto* in = reinterpret_cast<sockaddr_in6*>(&address);
    in->sin6_family = AF_INET6;
    in->sin6_addr = in6addr_loopback;
    in->sin6_port = htons(port);
    return sizeof(sockaddr_in6);
}

/// A free UDP port on the family's loopback address (taken and let go at once).
inline uint16_t freePort(int family) {
    const int fd = ::socket(family == 4 ? AF_INET : AF_INET6, SOCK_DGRAM, 0);
    sockaddr_storage address{};
    socklen_t size = loopbackAddress(family, 0, address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(family == 4 ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                             : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

inline std::string prefix(int family) {
    return family == 4 ? "ipv4.dhcpv4." : "ipv6.dhcpv6.";
}

/// A client socket on the family's loopback address that sends to the front end and reads
/// its answers.
class Client {
public:
    Client(int family, uint16_t serverPort) {
        _fd = ::socket(family == 4 ? AF_INET : AF_INET6, SOCK_DGRAM, 0);
        if (family == 4) {
            auto* local = reinterpret_cast<sockaddr_in*>(&_local);
            local->sin_family = AF_INET;
            local->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            auto* server = reinterpret_cast<sockaddr_in*>(&_server);
            *server = *local;
            server->sin_port = htons(serverPort);
            _size = sizeof(sockaddr_in);
        } else {
            auto* local = reinterpret_cast<sockaddr_in6*>(&_local);
            local->sin6_family = AF_INET6;
            local->sin6_addr = in6addr_loopback;
            auto* server = reinterpret_cast<sockaddr_in6*>(&_server);
            *server = *local;
            server->sin6_port = htons(serverPort);
            _size = sizeof(sockaddr_in6);
        }
        ::bind(_fd, reinterpret_cast<sockaddr*>(&_local), _size);
    }
    ~Client() { ::close(_fd); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void send(const void* data, size_t length) {
        ::sendto(_fd, data, length, 0, reinterpret_cast<sockaddr*>(&_server), _size);
    }
    void send(const std::string& text) { send(text.data(), text.size()); }
    /// The next datagram within the wait, or false.
    bool receive(std::string& out, int milliseconds = 2000) {
        pollfd wait{_fd, POLLIN, 0};
        if (::poll(&wait, 1, milliseconds) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
        if (n < 0)
            return false;
        out.assign(buffer, static_cast<size_t>(n));
        return true;
    }

private:
    int _fd = -1;
    sockaddr_storage _local{};
    sockaddr_storage _server{};
    socklen_t _size = 0;
};

/// Both families open on loopback with the built plug-ins loaded (list: the plug-in files).
class FrontendBase : public ::testing::Test {
protected:
    void open(const std::vector<std::string>& plugins) {
        for (int family : {4, 6}) {
            ports[family] = freePort(family);
            const std::string p = prefix(family), digit = std::to_string(family);
            set(p + "listen.address", family == 4 ? "127.0.0.1" : "::1");
            set(p + "listen.port", std::to_string(ports[family]));
            set(p + "options.specfile",
                std::string(QEL_DHCP_SPEC_DIR) + "/options" + digit + ".specfile");
            set(p + "vendors.specfile",
                std::string(QEL_DHCP_SPEC_DIR) + "/vendors" + digit + ".specfile");
        }
        std::string list;
        for (const auto& plugin : plugins)
            list += (list.empty() ? "" : ",") + plugin;
        set("system.plugins", list);
        controller.loadPlugins(controller.config());
        frontend.open(controller);
        ASSERT_NE(frontend.engine(4), nullptr);
        ASSERT_NE(frontend.engine(6), nullptr);
    }
    void TearDown() override {
        frontend.close();
        controller.stopPlugins();
        controller.unloadPlugins();
    }

    void set(const std::string& key, const std::string& value) {
        controller.settings().set(key, value);
    }
    CDHCPEngine& engine(int family) { return *frontend.engine(family); }
    Client client(int family) { return Client(family, ports[family]); }
    void balance(int family, const std::string& local, const std::string& pair, uint32_t ds = 0) {
        set(prefix(family) + "lbalancer.local.hba", local);
        set(prefix(family) + "lbalancer.pair.hba", pair);
        set(prefix(family) + "lbalancer.local.ds", std::to_string(ds));
        engine(family).reconfigure();
    }
    /// Sends the datagram and waits until the engine has handled it.
    void deliver(int family, Client& from, const std::vector<unsigned char>& datagram) {
        CDHCPEngine& e = engine(family);
        const uint64_t before = e.processed();
        from.send(datagram.data(), datagram.size());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (e.processed() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GT(e.processed(), before) << "datagram not handled";
    }
    /// Whether the engine served the packet (false: declined); a packet that did not parse
    /// fails the test.
    bool served(Client& from, const PacketRow& row) {
        const auto& counts = engine(row.family).counts();
        const uint64_t servedBefore = counts.served, declinedBefore = counts.declined;
        deliver(row.family, from, bytesOf(row.bytes));
        const uint64_t s = counts.served - servedBefore, d = counts.declined - declinedBefore;
        EXPECT_EQ(s + d, 1u) << "the packet did not parse";
        return s == 1;
    }

    TestController controller;
    CDHCPFrontend frontend;
    std::map<int, uint16_t> ports;
};

} // namespace qel::host::test
