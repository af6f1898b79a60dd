// class_a/standard/CMutex.h
#pragma once
#include "platform/RecursiveMutex.h"

#include <cstdint>

namespace qel {

/// A bare operating-system mutex; its holder may lock it again and must unlock it as often.
class CMutex {
public:
    // Results of lock().
    static constexpr uint32_t Acquired = 0;
    /// Acquired from a holder that ended without unlocking.
    static constexpr uint32_t AcquiredAbandoned = 0x80;
    static constexpr uint32_t Failed = 0xFFFFFFFF;

    /// A failed creation is not reported; every lock of such a mutex fails.
    CMutex() = default;
    virtual ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    /// Waits without time-out.
    uint32_t lock();
    /// Non-zero on success; 0 when the calling thread does not hold the mutex.
    int32_t unlock();

private:
    platform::RecursiveMutex _handle;
};

} // namespace qel
