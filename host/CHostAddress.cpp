// host/CHostAddress.cpp
#include "host/CHostAddress.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace qel::host {

// Tests the raw socket address by its family; an endpoint that is neither IPv4 nor IPv6 counts as
// not loopback.
bool CHostAddress::isLoopback(const CEndpoint& endpoint) {
    const void* raw = endpoint.raw_addr();
    if (endpoint.protocol_family() == AF_INET)
        return (ntohl(static_cast<const sockaddr_in*>(raw)->sin_addr.s_addr) >> 24) == 127;
    if (endpoint.protocol_family() != AF_INET6)
        return false;
    const in6_addr& address = static_cast<const sockaddr_in6*>(raw)->sin6_addr;
    return IN6_IS_ADDR_LOOPBACK(&address) ||
           (IN6_IS_ADDR_V4MAPPED(&address) && address.s6_addr[12] == 127);
}

} // namespace qel::host
