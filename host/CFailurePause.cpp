// host/CFailurePause.cpp
#include "host/CFailurePause.h"

#include <algorithm>

namespace qel::host {

namespace {

// Failures in a row retried at once (a passing shortage).
constexpr uint32_t kUnpaused = 8;
constexpr std::chrono::milliseconds kFirstPause{2};
constexpr std::chrono::milliseconds kLongestPause{1000};
// Runs that follow each other within this time are logged once.
constexpr std::chrono::minutes kLogInterval{1};

} // namespace

std::chrono::milliseconds CFailurePause::failed(bool& log) {
    ++_failures;
    log = false;
    if (_failures <= kUnpaused)
        return std::chrono::milliseconds(0);
    if (_failures == kUnpaused + 1) {
        const Clock::time_point now = Clock::now();
        log = !_logged || now - _loggedAt >= kLogInterval;
        if (log) {
            _logged = true;
            _loggedAt = now;
        }
    }
    const uint32_t doublings = std::min<uint32_t>(_failures - kUnpaused - 1, 16);
    return std::min<std::chrono::milliseconds>(kFirstPause * (1u << doublings), kLongestPause);
}

} // namespace qel::host
