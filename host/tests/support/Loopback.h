// host/tests/support/Loopback.h
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

namespace qel::host::test {

/// 127.0.0.1 at the port.
inline sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Stored in network byte order: port 8080 (0x1F90) becomes the bytes 1F 90.
    address.sin_port = htons(port);
    // INADDR_LOOPBACK is in host order, so it needs converting too.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace qel::host::test
