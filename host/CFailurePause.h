// host/CFailurePause.h
#pragma once
#include <chrono>
#include <cstdint>

namespace qel::host {

/// How long a thread waits before it calls again a socket call that keeps failing at once
/// (the kernel short of memory or descriptors), so that it does not spin: the first few
/// failures in a row are retried at once, then the pause doubles from 2 ms to a second. Of
/// runs of failures close to each other one is logged. One thread.
class CFailurePause {
public:
    using Clock = std::chrono::steady_clock;

    /// After a failed call: the pause before the next; log tells whether to log this run.
    std::chrono::milliseconds failed(bool& log);
    /// After a call that worked.
    void succeeded() { _failures = 0; }

private:
    uint32_t _failures = 0;
    bool _logged = false;
    Clock::time_point _loggedAt{};
};

} // namespace qel::host
