// host/frontend/tests/support/FrontendTestSupport.h
#pragma once
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/tests/support/HexBytes.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"
#include "host/frontend/CDHCPEngine.h"
#include "host/frontend/CDHCPFrontend.h"
#include "host/tests/TestPorts.h"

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

// The front end's datagrams with their client keys live with the other named packets.
using PacketRow = dhcp::test::KeyedPacket;
inline constexpr const auto& kPackets = dhcp::test::kScapyKeyed;

inline std::vector<unsigned char> bytesOf(const std::string& hex) {
    return qel::test::hexBytes(hex);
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

/// A UDP port for a front end of the family to listen on.
inline uint16_t freePort(int /*family*/) {
    return unusedPort();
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
        // The DUID the scapy-built queries name as this server's.
        set(prefix(6) + "server.duid", "00-03-00-01-02-00-00-00-00-01");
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
