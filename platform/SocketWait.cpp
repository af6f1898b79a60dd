// platform/SocketWait.cpp
#include "platform/SocketWait.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <poll.h>
#include <time.h>

namespace qel::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Waits with ppoll until one descriptor is ready to read or write. Both waitSocket forms end in
// waitUntil, the timed one with a steady-clock deadline, the other with none. The result is 1 for
// ready, 0 when the time ends first, and -1 with the reason in errno.
int32_t waitUntil(int handle, SocketReady what, std::optional<Clock::time_point> deadline) {
    // poll skips negative descriptors instead of failing on them.
    if (handle < 0) {
        errno = EBADF;
        return -1;
    }
    pollfd entry{};
    entry.fd = handle;
    entry.events = what == SocketReady::Read ? POLLIN : POLLOUT;
    for (;;) {
        timespec left{};
        timespec* wait = nullptr;
        if (deadline) {
            // Measured anew each round, so signals that interrupt ppoll don't lengthen the wait.
            auto remaining = *deadline - Clock::now();
            if (remaining < Clock::duration::zero())
                remaining = Clock::duration::zero();
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(remaining).count();
            left.tv_sec = static_cast<time_t>(ns / 1000000000);
            left.tv_nsec = static_cast<long>(ns % 1000000000);
            wait = &left;
        }
        entry.revents = 0;
        const int result = ::ppoll(&entry, 1, wait, nullptr);
        if (result > 0) {
            if (entry.revents & POLLNVAL) {
                errno = EBADF;
                return -1;
            }
            // An error or hang-up on the descriptor also counts as ready.
            return 1;
        }
        if (result == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

} // namespace

int32_t waitSocket(int handle, SocketReady what, int64_t seconds, int64_t microseconds) {
    constexpr int64_t kMaxSeconds = 1000000000;
    // One negative part clears both, which leaves a single poll without waiting.
    if (seconds < 0 || microseconds < 0)
        seconds = microseconds = 0;
    // Compares with the room left instead of adding, which could overflow: 999999999 s plus
    // 1000000 µs tests 1 >= 1 and is capped.
    if (seconds >= kMaxSeconds || microseconds / 1000000 >= kMaxSeconds - seconds) {
        seconds = kMaxSeconds;
        microseconds = 0;
    }
    const auto limit = std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds);
    return waitUntil(handle, what, Clock::now() + limit);
}

int32_t waitSocket(int handle, SocketReady what) {
    return waitUntil(handle, what, std::nullopt);
}

} // namespace qel::platform
