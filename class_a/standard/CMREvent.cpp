// class_a/standard/CMREvent.cpp
#include "class_a/standard/CMREvent.h"

#include <cerrno>
#include <chrono>

namespace qel {

int CMREvent::signal() {
    _event.set();
    return 0;
}

int CMREvent::reset() {
    _event.reset();
    return 0;
}

int CMREvent::wait() {
    _event.wait();
    return 0;
}

int CMREvent::wait(int32_t seconds, int32_t microseconds) {
    int64_t sec = seconds + microseconds / 1000000;
    int64_t usec = microseconds % 1000000;
    if (sec > 0 && usec < 0) {
        --sec;
        usec += 1000000;
    } else if (sec < 0 && usec > 0) {
        ++sec;
        usec -= 1000000;
    }
    const int64_t milliseconds = sec * 1000 + usec / 1000;
    if (_event.waitFor(std::chrono::milliseconds(milliseconds)))
        return 0;
    errno = ETIME;
    return -1;
}

} // namespace qel
