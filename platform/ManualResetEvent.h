// platform/ManualResetEvent.h
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qel::platform {

/// An event that stays set until it is reset; setting it releases every waiter.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool set = false) : _set(set) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void set();
    void reset();
    /// Waits without time-out.
    void wait();
    /// False when the time-out passed before the event was set; 0 or less only tests it.
    bool waitFor(std::chrono::milliseconds timeout);

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _set;
};

} // namespace qel::platform
