// class_a/oodb/CDBAccessLock.h
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace qel {

/// The process-wide database access lock: its holder may take it again and must release it as
/// often; only the holder releases it. A wait can be given up: whoever wants a waiter to stop
/// makes its give-up condition true and wakes the waiters.
class CDBAccessLock {
public:
    CDBAccessLock() = default;
    CDBAccessLock(const CDBAccessLock&) = delete;
    CDBAccessLock& operator=(const CDBAccessLock&) = delete;

    /// Waits without time-out.
    void lock();
    /// Waits until the lock is taken (true) or giveUp answers true (false, the lock not taken).
    /// giveUp is asked before the first wait and after every wake, under the lock's own mutex.
    bool lock(const std::function<bool()>& giveUp);
    bool tryLock();
    /// False when the calling thread does not hold the lock.
    bool unlock();
    /// Lets every waiter test its give-up condition again.
    void wake();
    /// The holder's thread number; 0 when free.
    uint32_t holder() const;

private:
    bool _take(uint32_t self);

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    uint32_t _owner = 0;
    uint32_t _depth = 0;
};

} // namespace qel
