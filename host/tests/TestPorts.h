// host/tests/TestPorts.h
#pragma once
// Ports for the servers tests configure before they start them. A port found by binding to
// port 0 and letting go lies in the ephemeral range, where any socket another test binds or
// connects meanwhile may be given it before the server binds it. These lie below that range,
// handed out in turn to every test process through a counter in a locked file, and each is
// checked free for TCP and UDP on both families' wildcard addresses.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace qel::host::test {

/// Whether nothing holds the port for TCP or UDP on any address of either family.
inline bool portIsUnused(uint16_t port) {
    for (const int family : {AF_INET, AF_INET6})
        for (const int type : {SOCK_STREAM, SOCK_DGRAM}) {
            const int fd = ::socket(family, type | SOCK_CLOEXEC, 0);
            if (fd < 0)
                continue; // a family this machine lacks holds nothing
            sockaddr_storage address{};
            socklen_t size;
            if (family == AF_INET) {
                auto* in = reinterpret_cast<sockaddr_in*>(&address);
                in->sin_family = AF_INET;
                in->sin_addr.s_addr = htonl(INADDR_ANY);
                in->sin_port = htons(port);
                size = sizeof(sockaddr_in);
            } else {
                const int only = 1;
                ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
                auto* in = reinterpret_cast<sockaddr_in6*>(&address);
                in->sin6_family = AF_INET6;
                in->sin6_addr = in6addr_any;
                in->sin6_port = htons(port);
                size = sizeof(sockaddr_in6);
            }
            const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0;
            ::close(fd);
            if (!bound)
                return false;
        }
    return true;
}

/// The ports below the kernel's ephemeral range that tests hand out: [first, first + count).
inline void testPortWindow(uint32_t& first, uint32_t& count) {
    uint32_t low = 32768, high = 60999;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    if (low > 12000) {
        first = 10000;
        count = low - first;
    } else {
        first = high + 1;
        count = 65536 - first;
    }
}

/// A port no other test process is given before the window has been gone round, free when it
/// is handed out.
inline uint16_t unusedPort() {
    uint32_t first = 0, count = 0;
    testPortWindow(first, count);
    static std::atomic<uint32_t> local{static_cast<uint32_t>(::getpid()) * 7919u};
    const std::string path = (std::filesystem::temp_directory_path() / "qel-test-ports").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool shared = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    uint32_t next = 0;
    if (!shared || ::pread(fd, &next, sizeof next, 0) != sizeof next)
        next = local.fetch_add(1);
    uint16_t port = 0;
    for (uint32_t tried = 0; tried < count && port == 0; ++tried, ++next) {
        const auto candidate = static_cast<uint16_t>(first + next % count);
        if (portIsUnused(candidate))
            port = candidate;
    }
    if (shared) {
        if (::pwrite(fd, &next, sizeof next, 0) != sizeof next)
            local.store(next); // the next process starts over; the check still holds
    } else
        local.store(next);
    if (fd >= 0)
        ::close(fd); // lets the lock go
    if (port == 0)
        throw std::runtime_error("every test port is taken");
    return port;
}

} // namespace qel::host::test
