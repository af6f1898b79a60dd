// host/tests/TestPortsTest.cpp
#include "host/tests/TestPorts.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <set>

namespace {

using qel::host::test::portIsUnused;
using qel::host::test::testPortWindow;
using qel::host::test::unusedPort;

/// A socket of the type bound to the address's loopback port, or -1.
int holding(int family, int type, const char* address, uint16_t port) {
    const int fd = ::socket(family, type, 0);
    sockaddr_storage a{};
    socklen_t size;
    if (family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&a);
        in->sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &in->sin_addr);
        in->sin_port = htons(port);
        size = sizeof(sockaddr_in);
    } else {
        auto* in = reinterpret_cast<sockaddr_in6*>(&a);
        in->sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, address, &in->sin6_addr);
        in->sin6_port = htons(port);
        size = sizeof(sockaddr_in6);
    }
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A server's port is taken by a socket of any type on any address of either family: a UDP
// client another test bound on 127.0.0.2 holds a port a TCP check on 127.0.0.1 finds free.
TEST(TestPorts, APortHeldOnAnyAddressOfEitherTypeIsTaken) {
    struct Case {
        int family, type;
        const char* address;
    } const cases[] = {{AF_INET, SOCK_DGRAM, "127.0.0.2"},
                       {AF_INET, SOCK_STREAM, "127.0.0.3"},
                       {AF_INET6, SOCK_DGRAM, "::1"},
                       {AF_INET6, SOCK_STREAM, "::1"}};
    for (const Case& c : cases) {
        const uint16_t port = unusedPort();
        const int fd = holding(c.family, c.type, c.address, port);
        if (fd < 0 && c.family == AF_INET6)
            continue; // no IPv6 loopback here
        ASSERT_GE(fd, 0) << c.address;
        EXPECT_FALSE(portIsUnused(port)) << c.address << " " << c.type;
        ::close(fd);
        EXPECT_TRUE(portIsUnused(port)) << c.address << " " << c.type;
    }
}

// Ports handed out lie outside the range the kernel gives sockets bound to port 0, and one
// process is not given a port twice.
TEST(TestPorts, HandsOutDistinctPortsBelowTheEphemeralRange) {
    uint32_t low = 0, high = 0;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    uint32_t first = 0, count = 0;
    testPortWindow(first, count);
    std::set<uint16_t> given;
    for (int i = 0; i < 200; ++i) {
        const uint16_t port = unusedPort();
        EXPECT_TRUE(port < low || port > high) << port;
        EXPECT_GE(port, first);
        EXPECT_LT(port, first + count);
        EXPECT_TRUE(given.insert(port).second) << port;
    }
}

} // namespace
