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

    /// Sets the event, releasing every waiter; 0.
    int signal();
    /// Clears the event; 0.
    int reset();
    /// Waits without time-out; 0.
    int wait();
    /// Waits at most the given time from now, counted in whole milliseconds (microseconds are
    /// carried into seconds first): 0 when the event is or becomes set, -1 (errno ETIME) when the
    /// time passes first. A time of 0 or less only tests the event.
    int wait(int32_t seconds, int32_t microseconds);

private:
    platform::ManualResetEvent _event;
};

} // namespace qel
