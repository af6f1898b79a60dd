// class_a/standard/tests/CSockDgramTest.cpp
#include "class_a/standard/CSockDgram.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace {

using qel::CEndpoint;
using qel::CIPAddress;
using qel::CSockDgram;
using namespace qel::test;

// Long enough never to cut a loopback delivery short; reached only when a test fails.
const ACE_Time_Value kPatience(10);

// Sockets opened by a test and closed at its end.
class CSockDgramTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto* socket : _open)
            socket->close();
    }

    CSockDgram& opened(const char* local, bool ipv6Only = false) {
        auto& socket = *_sockets.emplace_back(std::make_unique<CSockDgram>());
        socket.ipv6_only(ipv6Only);
        EXPECT_EQ(socket.open(CEndpoint(local), IPPROTO_UDP, false), 0)
            << local << ": " << std::strerror(errno);
        _open.push_back(&socket);
        return socket;
    }

    CSockDgram& track(CSockDgram& socket) {
        _open.push_back(&socket);
        return socket;
    }

    static CEndpoint localOf(const CSockDgram& socket) {
        CEndpoint local;
        EXPECT_EQ(socket.get_local_addr(local), 0);
        return local;
    }

    // The socket's loopback endpoint in the given text form ("127.0.0.1" or "::1" ...).
    static CEndpoint at(const char* address, const CSockDgram& socket) {
        return CEndpoint(CIPAddress(address), localOf(socket).port());
    }

    static std::string receive(const CSockDgram& socket, CEndpoint& peer) {
        char buffer[2048];
        const ssize_t n = socket.recv(buffer, sizeof buffer, peer, 0, &kPatience);
        EXPECT_GE(n, 0) << std::strerror(errno);
        return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
    }

private:
    std::vector<std::unique_ptr<CSockDgram>> _sockets;
    std::vector<CSockDgram*> _open;
};

struct FamilyCase {
    const char* name;
    int family;
    const char* bind;
    const char* loopback;
};
const FamilyCase kFamilies[] = {
    {"ipv4", AF_INET, "127.0.0.1:0", "127.0.0.1"},
    {"ipv6", AF_INET6, "[::1]:0", "::1"},
};

class CSockDgramFamilyTest : public CSockDgramTest,
                             public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(CSockDgramFamilyTest, ExchangesDatagramsOnLoopback) {
    const FamilyCase& c = GetParam();
    if (!loopbackUsable(c.family))
        GTEST_SKIP() << c.loopback << " is not available";
    CSockDgram& a = opened(c.bind);
    CSockDgram& b = opened(c.bind);
    const CEndpoint aAt = at(c.loopback, a);
    const CEndpoint bAt = at(c.loopback, b);
    EXPECT_EQ(localOf(a).protocol_family(), c.family);
    EXPECT_EQ(localOf(a).ip_address().string(), c.loopback);
    EXPECT_NE(localOf(a).port(), 0);

    ASSERT_EQ(a.send("ping", 4, bAt), 4);
    CEndpoint peer;
    EXPECT_EQ(receive(b, peer), "ping");
    EXPECT_EQ(peer, aAt) << peer.string();

    // The reply goes back to the endpoint the receive reported.
    ASSERT_EQ(b.send("pong!", 5, peer, 0, &kPatience), 5);
    CEndpoint back;
    EXPECT_EQ(receive(a, back), "pong!");
    EXPECT_EQ(back, bAt);

    ASSERT_EQ(a.send_blocked("blocked", 7, bAt), 7);
    EXPECT_EQ(receive(b, peer), "blocked");
    char plain[16];
    ASSERT_EQ(a.send("untimed", 7, bAt), 7);
    ASSERT_EQ(b.recv(plain, sizeof plain, peer), 7);
    EXPECT_EQ(std::string(plain, 7), "untimed");
    EXPECT_EQ(peer, aAt);
}

INSTANTIATE_TEST_SUITE_P(Loopback, CSockDgramFamilyTest, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CSockDgramTest, OpenOnPortPrefersTheDualStackWildcard) {
    CSockDgram socket;
    const CEndpoint bound = socket.open(0);
    track(socket);
    EXPECT_NE(socket.get_handle(), ACE_INVALID_HANDLE);
    if (loopbackUsable(AF_INET6)) {
        EXPECT_EQ(bound.string(), "[::]:0");
        // Dual-stack: an IPv4 sender reaches it, and is reported as IPv4-mapped.
        CSockDgram& v4 = opened("127.0.0.1:0");
        ASSERT_EQ(v4.send("x", 1, at("127.0.0.1", socket)), 1);
        CEndpoint peer;
        EXPECT_EQ(receive(socket, peer), "x");
        EXPECT_EQ(peer.protocol_family(), AF_INET6);
        EXPECT_EQ(peer.ip_address().string(), "::ffff:127.0.0.1");
        EXPECT_EQ(peer.port(), localOf(v4).port());
    } else {
        EXPECT_EQ(bound.string(), "0.0.0.0:0");
    }
}

TEST_F(CSockDgramTest, DualStackSocketMapsIpv4PeersBeforeSending) {
    if (!loopbackUsable(AF_INET6))
        GTEST_SKIP() << "no IPv6";
    CSockDgram& dual = opened("[::]:0");
    CSockDgram& v4 = opened("127.0.0.1:0");
    const CEndpoint target = at("127.0.0.1", v4);
    ASSERT_EQ(dual.send("mapped", 6, target), 6);
    EXPECT_EQ(target.string(), "127.0.0.1:" + std::to_string(target.port()))
        << "the caller's endpoint stays as it was";
    CEndpoint peer;
    EXPECT_EQ(receive(v4, peer), "mapped");
    EXPECT_EQ(peer.protocol_family(), AF_INET);
    EXPECT_EQ(peer.ip_address().string(), "127.0.0.1");
}

TEST_F(CSockDgramTest, Ipv4SocketSendsToTheAddressInsideAMappedPeer) {
    CSockDgram& sender = opened("127.0.0.1:0");
    CSockDgram& receiver = opened("127.0.0.1:0");
    const CEndpoint mapped(CIPAddress("::ffff:127.0.0.1"), localOf(receiver).port());
    ASSERT_EQ(sender.send("via v4", 6, mapped), 6);
    EXPECT_EQ(mapped.protocol_family(), AF_INET6);
    CEndpoint peer;
    EXPECT_EQ(receive(receiver, peer), "via v4");
    EXPECT_EQ(peer, at("127.0.0.1", sender));
}

TEST_F(CSockDgramTest, Ipv4SocketRefusesAPlainIpv6PeerAndSendsNothing) {
    CSockDgram& sender = opened("127.0.0.1:0");
    CSockDgram& receiver = opened("127.0.0.1:0");
    const CEndpoint v6(CIPAddress("::1"), localOf(receiver).port());
    auto send = [&] { sender.send("no", 2, v6); };
    auto blocked = [&] { sender.send_blocked("no", 2, v6); };
    auto timed = [&] { sender.send("no", 2, v6, 0, &kPatience); };
    for (const auto& fn : {std::function<void()>(send), std::function<void()>(blocked),
                           std::function<void()>(timed)})
        expectFailure(fn, "Cannot map address ::1 to ipv4.",
                      "Address is not a v6-mapped-v4 address.");
    char buffer[8];
    CEndpoint peer;
    const ACE_Time_Value none(0);
    EXPECT_EQ(receiver.recv(buffer, sizeof buffer, peer, 0, &none), -1);
}

// Exposes the family mapping that every send and receive applies.
class MappingSocket : public CSockDgram {
public:
    using CSockDgram::_mapPeer;
};

CEndpoint linkLocalPeer() {
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(547);
    in6.sin6_flowinfo = htonl(0x12345);
    in6.sin6_scope_id = 3;
    in6.sin6_addr.s6_addr[0] = 0xFE;
    in6.sin6_addr.s6_addr[1] = 0x80;
    in6.sin6_addr.s6_addr[15] = 1;
    return CEndpoint(reinterpret_cast<const sockaddr*>(&in6));
}

TEST_F(CSockDgramTest, MapsPeersToTheSocketsFamilyOnly) {
    MappingSocket unopened;
    CEndpoint v4("192.0.2.1:67");
    unopened._mapPeer(v4);
    EXPECT_EQ(v4.string(), "192.0.2.1:67") << "no family before open";

    MappingSocket ipv4;
    ASSERT_EQ(ipv4.open(CEndpoint("127.0.0.1:0"), IPPROTO_UDP, false), 0);
    CEndpoint mapped("[::ffff:192.0.2.1]:68");
    ipv4._mapPeer(mapped);
    EXPECT_EQ(mapped.string(), "192.0.2.1:68");
    ipv4.close();

    if (!loopbackUsable(AF_INET6))
        return;
    MappingSocket ipv6;
    ASSERT_EQ(ipv6.open(CEndpoint("[::1]:0"), IPPROTO_UDP, false), 0);
    CEndpoint plain("192.0.2.1:67");
    ipv6._mapPeer(plain);
    EXPECT_EQ(plain.string(), "[::ffff:192.0.2.1]:67");
    // A link-local peer must keep its scope id, or a reply to it cannot be routed.
    CEndpoint local = linkLocalPeer();
    ipv6._mapPeer(local);
    const auto* raw = static_cast<const sockaddr_in6*>(local.raw_addr());
    EXPECT_EQ(raw->sin6_scope_id, 3u);
    EXPECT_EQ(ntohl(raw->sin6_flowinfo), 0x12345u);
    EXPECT_EQ(local.port(), 547);
    ipv6.close();
}

TEST_F(CSockDgramTest, TimedReceiveGivesUpWithTheTimeOutError) {
    CSockDgram& socket = opened("127.0.0.1:0");
    char buffer[8];
    CEndpoint peer("192.0.2.7:99");
    for (const ACE_Time_Value& limit : {ACE_Time_Value(0), ACE_Time_Value(0, 20000)}) {
        errno = 0;
        EXPECT_EQ(socket.recv(buffer, sizeof buffer, peer, 0, &limit), -1);
        EXPECT_EQ(errno, ETIME);
        iovec block{};
        errno = 0;
        EXPECT_EQ(socket.recv(&block, peer, 0, &limit), -1);
        EXPECT_EQ(errno, ETIME);
        EXPECT_EQ(block.iov_base, nullptr);
    }
    EXPECT_EQ(peer.string(), "192.0.2.7:99") << "a failed receive leaves the peer alone";
}

TEST_F(CSockDgramTest, ScattersOneDatagramIntoSeveralBuffers) {
    CSockDgram& a = opened("127.0.0.1:0");
    CSockDgram& b = opened("127.0.0.1:0");
    ASSERT_EQ(a.send("0123456789", 10, at("127.0.0.1", b)), 10);
    char first[4];
    char second[16];
    iovec parts[2] = {{first, sizeof first}, {second, sizeof second}};
    CEndpoint peer;
    const ACE_Time_Value wait = kPatience;
    char probe[1];
    // Wait for it without taking it.
    ASSERT_EQ(b.recv(probe, 1, peer, MSG_PEEK, &wait), 1);
    ASSERT_EQ(b.recv(parts, 2, peer), 10);
    EXPECT_EQ(std::string(first, 4), "0123");
    EXPECT_EQ(std::string(second, 6), "456789");
    EXPECT_EQ(peer, at("127.0.0.1", a));
}

TEST_F(CSockDgramTest, BlockReceiveAllocatesTheDatagramsSize) {
    CSockDgram& a = opened("127.0.0.1:0");
    CSockDgram& b = opened("127.0.0.1:0");
    const CEndpoint bAt = at("127.0.0.1", b);
    const std::string big(1500, 'q');
    ASSERT_EQ(a.send(big.data(), big.size(), bAt), 1500);
    ASSERT_EQ(a.send("", 0, bAt), 0);
    ASSERT_EQ(a.send("after", 5, bAt), 5);

    iovec block{};
    CEndpoint peer;
    ASSERT_EQ(b.recv(&block, peer, 0, &kPatience), 1500);
    std::unique_ptr<char[]> owned(static_cast<char*>(block.iov_base));
    EXPECT_EQ(block.iov_len, 1500u);
    EXPECT_EQ(std::string(owned.get(), block.iov_len), big);
    EXPECT_EQ(peer, at("127.0.0.1", a));

    // The empty datagram gives 0 and is taken, so the next call gets the one behind it.
    EXPECT_EQ(b.recv(&block, peer, 0, &kPatience), 0);
    EXPECT_EQ(block.iov_base, nullptr);
    ASSERT_EQ(b.recv(&block, peer, 0, &kPatience), 5);
    owned.reset(static_cast<char*>(block.iov_base));
    EXPECT_EQ(std::string(owned.get(), 5), "after");
}

TEST_F(CSockDgramTest, OpenFailsOnAPortInUseAndLeavesNoHandle) {
    CSockDgram& first = opened("127.0.0.1:0");
    CSockDgram second;
    errno = 0;
    EXPECT_EQ(second.open(localOf(first), IPPROTO_UDP, false), -1);
    EXPECT_EQ(errno, EADDRINUSE);
    EXPECT_EQ(second.get_handle(), ACE_INVALID_HANDLE);
}

TEST_F(CSockDgramTest, ReuseFlagSetsTheAddressReuseOption) {
    for (bool reuse : {false, true}) {
        CSockDgram socket;
        ASSERT_EQ(socket.open(CEndpoint("127.0.0.1:0"), 0, reuse), 0);
        track(socket);
        int value = -1;
        int length = sizeof value;
        ASSERT_EQ(socket.get_option(SOL_SOCKET, SO_REUSEADDR, &value, &length), 0);
        EXPECT_EQ(value != 0, reuse);
        socket.close();
    }
}

TEST_F(CSockDgramTest, Ipv6OnlyFlagDecidesWhetherIpv4SharesThePort) {
    if (!loopbackUsable(AF_INET6))
        GTEST_SKIP() << "no IPv6";
    for (bool only : {false, true}) {
        SCOPED_TRACE(only ? "ipv6 only" : "dual stack");
        CSockDgram& v6 = opened("[::]:0", only);
        int value = -1;
        int length = sizeof value;
        ASSERT_EQ(v6.get_option(IPPROTO_IPV6, IPV6_V6ONLY, &value, &length), 0);
        EXPECT_EQ(value != 0, only);
        // Only an IPv6-only socket leaves the IPv4 wildcard of its port free.
        CSockDgram v4;
        const int result =
            v4.open(CEndpoint(CIPAddress("0.0.0.0"), localOf(v6).port()), IPPROTO_UDP, false);
        EXPECT_EQ(result == 0, only);
        v4.close();
    }
}

TEST_F(CSockDgramTest, OpenOnPortRaisesWhenBothFamiliesFail) {
    // A dual-stack socket holds the port for both families (an IPv4 one where there is no
    // IPv6).
    CSockDgram holder;
    const CEndpoint held = holder.open(0);
    track(holder);
    const uint16_t port = localOf(holder).port();
    CSockDgram socket;
    auto e = expectFailure([&] { socket.open(port); }, "Failed to open a datagram socket.",
                           std::strerror(EADDRINUSE));
    EXPECT_EQ(e.errorCode(), EADDRINUSE);
    EXPECT_EQ(e.method(), "CSockDgram::open");
    EXPECT_EQ(e.className(), "qel::CSockDgram*");
    EXPECT_EQ(e.object(), &socket);
    EXPECT_EQ(e.module(), "standard");
    EXPECT_EQ(e.severity(), qel::CException::Error);
    EXPECT_EQ(socket.get_handle(), ACE_INVALID_HANDLE);
    (void)held;
}

TEST_F(CSockDgramTest, CopiesShareTheSocketAndOnlyCloseCloses) {
    CSockDgram& a = opened("127.0.0.1:0");
    CSockDgram& b = opened("127.0.0.1:0");
    {
        CSockDgram copy(a);
        EXPECT_EQ(copy.get_handle(), a.get_handle());
        ASSERT_EQ(copy.send("copy", 4, at("127.0.0.1", b)), 4);
    }
    CEndpoint peer;
    EXPECT_EQ(receive(b, peer), "copy");
    EXPECT_EQ(peer, at("127.0.0.1", a)) << "the copy sent from the same socket";
    ASSERT_EQ(a.send("still", 5, at("127.0.0.1", b)), 5) << "destroying the copy closed nothing";
    EXPECT_EQ(receive(b, peer), "still");

    EXPECT_EQ(a.close(), 0);
    EXPECT_EQ(a.get_handle(), ACE_INVALID_HANDLE);
    EXPECT_EQ(a.close(), 0);
}

TEST_F(CSockDgramTest, FailedSystemCallsReturnMinusOneWithTheError) {
    CSockDgram closed;
    const CEndpoint somewhere("127.0.0.1:9");
    char buffer[4];
    CEndpoint peer;
    errno = 0;
    EXPECT_EQ(closed.send("x", 1, somewhere), -1);
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(closed.send_blocked("x", 1, somewhere), -1);
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(closed.recv(buffer, sizeof buffer, peer), -1);
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(closed.recv(buffer, sizeof buffer, peer, 0, &kPatience), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(closed.get_local_addr(peer), -1);
}

} // namespace
