// class_a/standard/tests/SocketTestSupport.h
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace qel::test {

/// Whether a socket of the family can be bound to its loopback address here.
inline bool loopbackUsable(int family) {
    const int handle = ::socket(family, SOCK_DGRAM, 0);
    if (handle < 0)
        return false;
    // Zeroed, the port is 0 and the system picks a free one, so a port in use cannot spoil the
    // answer. The storage type has room for either address family.
    sockaddr_storage address{};
    socklen_t length = 0;
    // Every family other than `AF_INET6` gets an IPv4 address.
    if (family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
        in6->sin6_family = AF_INET6;
        in6->sin6_addr = in6addr_loopback;
        length = sizeof(sockaddr_in6);
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&address);
        in->sin_family = AF_INET;
        in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(sockaddr_in);
    }
    const bool bound = ::bind(handle, reinterpret_cast<sockaddr*>(&address), length) == 0;
    ::close(handle);
    // The handle is closed on both outcomes.
    return bound;
}

} // namespace qel::test
