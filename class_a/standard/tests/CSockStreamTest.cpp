// class_a/standard/tests/CSockStreamTest.cpp
#include "class_a/standard/CSockStream.h"

#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/tests/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <ace/SOCK_Acceptor.h>
#include <ace/SOCK_Connector.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using qel::CEndpoint;
using qel::CSockStream;
using qel::test::loopbackUsable;

struct FamilyCase {
    const char* name;
    int family;
    const char* listen;
};
const FamilyCase kFamilies[] = {
    {"ipv4", AF_INET, "127.0.0.1:0"},
    {"ipv6", AF_INET6, "[::1]:0"},
};

// A connected pair on loopback: client (the socket under test) and server side.
class Connection {
public:
    explicit Connection(const char* listen) {
        CEndpoint local(listen);
        EXPECT_EQ(_acceptor.open(local, 1), 0) << std::strerror(errno);
        ACE_INET_Addr bound;
        _acceptor.get_local_addr(bound);
        ACE_SOCK_Connector connector;
        EXPECT_EQ(connector.connect(client, bound), 0) << std::strerror(errno);
        EXPECT_EQ(_acceptor.accept(server), 0) << std::strerror(errno);
    }
    ~Connection() {
        client.close();
        server.close();
        _acceptor.close();
    }

    /// Small buffers on both sides, so that a few hundred kilobytes fill them.
    void shrinkBuffers() {
        int size = 16 * 1024;
        client.set_option(SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        server.set_option(SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }

    /// Sends with the non-blocking client until the kernel takes no more; the bytes taken.
    size_t fill() {
        client.enable(ACE_NONBLOCK);
        const std::vector<char> chunk(64 * 1024, 'f');
        size_t total = 0;
        for (;;) {
            const ssize_t n = ::send(client.get_handle(), chunk.data(), chunk.size(), 0);
            if (n < 0) {
                EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
                return total;
            }
            total += static_cast<size_t>(n);
        }
    }

    CSockStream client;
    ACE_SOCK_Stream server;

private:
    ACE_SOCK_Acceptor _acceptor;
};

std::string receiveExactly(ACE_SOCK_Stream& socket, size_t count) {
    std::string data(count, '\0');
    const ssize_t n = socket.recv_n(data.data(), count);
    EXPECT_EQ(n, static_cast<ssize_t>(count));
    return data;
}

class CSockStreamFamilyTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(CSockStreamFamilyTest, SendsOnLoopback) {
    if (!loopbackUsable(GetParam().family))
        GTEST_SKIP() << GetParam().name << " loopback is not available";
    Connection c(GetParam().listen);
    EXPECT_EQ(c.client.send_blocked("hello, peer", 11, 0), 11);
    EXPECT_EQ(receiveExactly(c.server, 11), "hello, peer");
    EXPECT_EQ(c.client.send_blocked("", 0, 0), 0);

    // The other way, through the plain stream interface the class keeps.
    ASSERT_EQ(c.server.send_n("answer", 6), 6);
    char buffer[6];
    ASSERT_EQ(c.client.recv_n(buffer, 6), 6);
    EXPECT_EQ(std::string(buffer, 6), "answer");
}

INSTANTIATE_TEST_SUITE_P(Loopback, CSockStreamFamilyTest, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CSockStreamSendBlocked, ReturnsAPartialCountUnchanged) {
    Connection c("127.0.0.1:0");
    c.shrinkBuffers();
    c.client.enable(ACE_NONBLOCK);
    const std::vector<char> big(32 * 1024 * 1024, 'p');
    const int32_t sent =
        c.client.send_blocked(big.data(), static_cast<int32_t>(big.size()), 0, ACE_Time_Value(0));
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, static_cast<int32_t>(big.size())) << "the rest is the caller's to send";
}

TEST(CSockStreamSendBlocked, GivesTheSecondSendsResultWhenTheBufferStaysFull) {
    Connection c("127.0.0.1:0");
    c.shrinkBuffers();
    c.fill();
    errno = 0;
    EXPECT_EQ(c.client.send_blocked("more", 4, 0, ACE_Time_Value(0, 1000)), -1);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
}

TEST(CSockStreamSendBlocked, WaitsUntilThePeerDrains) {
    Connection c("127.0.0.1:0");
    c.shrinkBuffers();
    const size_t filled = c.fill();
    ASSERT_GT(filled, 0u);
    size_t drained = 0;
    std::thread reader([&] {
        char buffer[8192];
        for (;;) {
            const ssize_t n = c.server.recv(buffer, sizeof buffer);
            if (n <= 0)
                return;
            drained += static_cast<size_t>(n);
        }
    });
    // With the default limit: the reader empties the buffer, so the wait ends and the
    // second send takes data.
    const std::string tail = "tail";
    const int32_t sent = c.client.send_blocked(tail.data(), 4, 0);
    EXPECT_GT(sent, 0);
    c.client.close_writer();
    reader.join();
    EXPECT_EQ(drained, filled + static_cast<size_t>(sent > 0 ? sent : 0));
}

TEST(CSockStreamSendBlocked, OtherErrorsReturnAtOnceWithoutASignal) {
    Connection c("127.0.0.1:0");
    // The server resets the connection; the client sees the reset, then sends into it.
    linger reset{1, 0};
    c.server.set_option(SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    c.server.close();
    char buffer[1];
    ASSERT_EQ(c.client.recv(buffer, 1), -1);
    ASSERT_EQ(errno, ECONNRESET);
    errno = 0;
    // The default limit of 180 s: a wait would show as a hung test.
    EXPECT_EQ(c.client.send_blocked("x", 1, 0), -1);
    EXPECT_EQ(errno, EPIPE) << std::strerror(errno);
}

TEST(CSockStreamSendBlocked, RefusesBadLengthsAndHandles) {
    Connection c("127.0.0.1:0");
    errno = 0;
    EXPECT_EQ(c.client.send_blocked("x", -1, 0), -1);
    EXPECT_EQ(errno, EINVAL);
    CSockStream closed;
    errno = 0;
    EXPECT_EQ(closed.send_blocked("x", 1, 0), -1);
    EXPECT_EQ(errno, EBADF);
}

} // namespace
