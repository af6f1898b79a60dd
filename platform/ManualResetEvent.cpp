// platform/ManualResetEvent.cpp
#include "platform/ManualResetEvent.h"

namespace qel::platform {

void ManualResetEvent::set() {
    std::lock_guard<std::mutex> guard(_mutex);
    _set = true;
    _changed.notify_all();
}

void ManualResetEvent::reset() {
    std::lock_guard<std::mutex> guard(_mutex);
    _set = false;
}

void ManualResetEvent::wait() {
    std::unique_lock<std::mutex> guard(_mutex);
    _changed.wait(guard, [this] { return _set; });
}

bool ManualResetEvent::waitFor(std::chrono::milliseconds timeout) {
    // Beyond this the deadline would overflow the clock; such a wait never ends in practice.
    constexpr std::chrono::milliseconds kForever = std::chrono::hours(24 * 365 * 100);
    if (timeout >= kForever) {
        wait();
        return true;
    }
    std::unique_lock<std::mutex> guard(_mutex);
    if (timeout.count() <= 0)
        return _set;
    return _changed.wait_for(guard, timeout, [this] { return _set; });
}

} // namespace qel::platform
