// class_a/oodb/CDBAccessLock.cpp
#include "class_a/oodb/CDBAccessLock.h"

#include "platform/ThreadNumber.h"

namespace qel {

// Grants a re-entrant lock by owner number and depth, both guarded by one mutex; owner 0 means
// free, so no thread may have number 0. Every way of locking ends in _take, which needs that mutex
// held. The outermost unlock clears the owner and wakes all waiters, which then compete again.
bool CDBAccessLock::_take(uint32_t self) {
    if (_owner != 0 && _owner != self)
        return false;
    _owner = self;
    ++_depth;
    return true;
}

void CDBAccessLock::lock() {
    const uint32_t self = platform::currentThreadNumber();
    std::unique_lock<std::mutex> guard(_mutex);
    // Once the predicate holds, the mutex is still held, so the _take below cannot fail.
    _changed.wait(guard, [&] { return _owner == 0 || _owner == self; });
    _take(self);
}

bool CDBAccessLock::lock(const std::function<bool()>& giveUp) {
    const uint32_t self = platform::currentThreadNumber();
    std::unique_lock<std::mutex> guard(_mutex);
    for (;;) {
        // Taking comes before giving up: a free lock is taken even if giveUp would already answer
        // true.
        if (_take(self))
            return true;
        if (giveUp && giveUp())
            return false;
        // A spurious wake is harmless, as the loop tests both conditions again.
        _changed.wait(guard);
    }
}

bool CDBAccessLock::tryLock() {
    const uint32_t self = platform::currentThreadNumber();
    std::lock_guard<std::mutex> guard(_mutex);
    return _take(self);
}

bool CDBAccessLock::unlock() {
    const uint32_t self = platform::currentThreadNumber();
    {
        std::lock_guard<std::mutex> guard(_mutex);
        if (_owner != self || _depth == 0)
            return false;
        // A nested release: with depth 2 it drops to 1 and the thread still holds the lock.
        if (--_depth != 0)
            return true;
        _owner = 0;
    }
    // Waking only one waiter could pick one that then gives up, leaving the others asleep beside a
    // free lock.
    _changed.notify_all();
    return true;
}

void CDBAccessLock::wake() {
    // Taking the mutex orders the wake after a waiter's test of its condition.
    { std::lock_guard<std::mutex> guard(_mutex); }
    _changed.notify_all();
}

uint32_t CDBAccessLock::holder() const {
    std::lock_guard<std::mutex> guard(_mutex);
    // Another thread's number may be out of date as soon as this returns.
    return _owner;
}

} // namespace qel
