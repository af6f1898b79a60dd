// platform/RecursiveMutex.h
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace qel::platform {

/// A process-local mutex that its holder may lock again (and must unlock as often). A holder
/// that ends while it holds the mutex abandons it: the next locker acquires it and is told so.
class RecursiveMutex {
public:
    enum class LockResult { Acquired, Abandoned, Busy, Failed };

    RecursiveMutex();
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    /// Waits without time-out; never Busy.
    LockResult lock();
    /// Busy when another thread holds the mutex.
    LockResult tryLock();
    /// False when the calling thread does not hold the mutex.
    bool unlock();
    /// The error code of the creation, 0 when it succeeded; a mutex that failed fails every call.
    int createError() const { return _createError; }

private:
    LockResult _take(int code);

    pthread_mutex_t _mutex;
    int _createError = 0;
    // The holder's thread number (0 for none) and how often it holds the mutex; the depth is
    // touched only by the holder.
    std::atomic<uint32_t> _owner{0};
    uint32_t _depth = 0;
};

} // namespace qel::platform
