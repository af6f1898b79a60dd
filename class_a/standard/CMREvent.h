// class_a/standard/CMREvent.h
#pragma once
#include "platform/ManualResetEvent.h"

#include <cstdint>

namespace qel {

/// Manual-reset event, not set at creation: once signalled every wait returns at once until a
/// reset.
class CMREvent {
public:
    CMREvent() = default;
    ~CMREvent() = default;
    CMREvent(const CMREvent&) = delete;
    CMREvent& operator=(const CMREvent&) = delete;

    /// Sets the event and releases every waiter; returns 0.
    int signal();
    /// Clears the event; returns 0.
    int reset();
    /// Waits until the event is set; returns 0.
    int wait();
    /// Waits until the event is set or the time (seconds plus microseconds, either may be
    /// negative) has passed: 0 when it is or becomes set, -1 with errno ETIME when the time
    /// passed first. The time is cut to whole milliseconds: under one it only tests the event.
    int wait(int32_t seconds, int32_t microseconds);

private:
    platform::ManualResetEvent _event;
};

} // namespace qel
