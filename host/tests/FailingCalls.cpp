// host/tests/FailingCalls.cpp
#include "host/tests/FailingCalls.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

extern "C" {
ssize_t __real_recvmsg(int fd, msghdr* message, int flags);
ssize_t __real_recvfrom(int fd, void* buffer, size_t size, int flags, sockaddr* address,
                        socklen_t* length);
int __real_accept4(int fd, sockaddr* address, socklen_t* length, int flags);
int __real_poll(pollfd* fds, nfds_t count, int timeout);
int __wrap_poll(pollfd* fds, nfds_t count, int timeout);
ssize_t __wrap_recvfrom(int fd, void* buffer, size_t size, int flags, sockaddr* address,
                        socklen_t* length);
ssize_t __wrap_recvmsg(int fd, msghdr* message, int flags);
int __wrap_accept4(int fd, sockaddr* address, socklen_t* length, int flags);
}

namespace qel::host::test {

namespace {

struct Armed {
    std::atomic<uint16_t> port{0};
    std::atomic<int> error{0};
    std::atomic<int64_t> left{0};
    std::atomic<uint64_t> failed{0};
};

Armed gArmed[FailingCalls::Calls];
std::mutex gLock;
std::condition_variable gFailed;

uint16_t localPort(int fd) {
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    if (local.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
    if (local.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
    return 0;
}

/// Whether this call on the sockets fails; errno is set when it does.
bool fails(FailingCalls::Call call, const int* fds, size_t count, size_t stride) {
    Armed& armed = gArmed[call];
    const uint16_t port = armed.port.load();
    if (port == 0)
        return false;
    bool bound = false;
    for (size_t i = 0; i < count && !bound; ++i) {
        const int fd = *reinterpret_cast<const int*>(reinterpret_cast<const char*>(fds) + i * stride);
        bound = fd >= 0 && localPort(fd) == port;
    }
    if (!bound)
        return false;
    int64_t left = armed.left.load();
    do {
        if (left == 0)
            return false;
    } while (left > 0 && !armed.left.compare_exchange_weak(left, left - 1));
    {
        std::lock_guard<std::mutex> lock(gLock);
        ++armed.failed;
    }
    gFailed.notify_all();
    errno = armed.error.load();
    return true;
}

bool fails(FailingCalls::Call call, int fd) {
    return fails(call, &fd, 1, sizeof fd);
}

} // namespace

void FailingCalls::arm(Call call, uint16_t port, int error, int64_t times) {
    Armed& armed = gArmed[call];
    armed.port = 0;
    armed.failed = 0;
    armed.error = error;
    armed.left = times;
    armed.port = port;
}

void FailingCalls::disarm(Call call) {
    gArmed[call].port = 0;
}

uint64_t FailingCalls::failed(Call call) {
    return gArmed[call].failed.load();
}

bool FailingCalls::waitFailed(Call call, uint64_t count, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(gLock);
    return gFailed.wait_for(lock, wait, [call, count] { return failed(call) >= count; });
}

} // namespace qel::host::test

using qel::host::test::FailingCalls;

ssize_t __wrap_recvmsg(int fd, msghdr* message, int flags) {
    if (qel::host::test::fails(FailingCalls::Recvmsg, fd))
        return -1;
    return __real_recvmsg(fd, message, flags);
}

ssize_t __wrap_recvfrom(int fd, void* buffer, size_t size, int flags, sockaddr* address,
                        socklen_t* length) {
    if (qel::host::test::fails(FailingCalls::Recvfrom, fd))
        return -1;
    return __real_recvfrom(fd, buffer, size, flags, address, length);
}

int __wrap_accept4(int fd, sockaddr* address, socklen_t* length, int flags) {
    if (qel::host::test::fails(FailingCalls::Accept4, fd))
        return -1;
    return __real_accept4(fd, address, length, flags);
}

int __wrap_poll(pollfd* fds, nfds_t count, int timeout) {
    if (count > 0 && qel::host::test::fails(FailingCalls::Poll, &fds[0].fd, count, sizeof *fds))
        return -1;
    return __real_poll(fds, count, timeout);
}
