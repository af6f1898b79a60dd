// platform/RecursiveMutex.cpp
#include "platform/RecursiveMutex.h"

#include "platform/ThreadNumber.h"

#include <cerrno>

namespace qel::platform {

// Nesting is counted here rather than by the system mutex, so that only the holder ever reaches
// pthread_mutex_unlock. Owners are thread numbers: a later thread never inherits an ended
// holder's identity, as it could with a reused pthread_t.

RecursiveMutex::RecursiveMutex() {
    pthread_mutexattr_t attr;
    _createError = pthread_mutexattr_init(&attr);
    if (_createError != 0)
        return;
    _createError = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
    if (_createError == 0)
        _createError = pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    if (_createError == 0)
        _createError = pthread_mutex_init(&_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

RecursiveMutex::~RecursiveMutex() {
    if (_createError == 0)
        pthread_mutex_destroy(&_mutex);
}

RecursiveMutex::LockResult RecursiveMutex::lock() {
    if (_createError != 0)
        return LockResult::Failed;
    if (_owner.load(std::memory_order_relaxed) == currentThreadNumber()) {
        ++_depth;
        return LockResult::Acquired;
    }
    return _take(pthread_mutex_lock(&_mutex));
}

RecursiveMutex::LockResult RecursiveMutex::tryLock() {
    if (_createError != 0)
        return LockResult::Failed;
    if (_owner.load(std::memory_order_relaxed) == currentThreadNumber()) {
        ++_depth;
        return LockResult::Acquired;
    }
    return _take(pthread_mutex_trylock(&_mutex));
}

bool RecursiveMutex::unlock() {
    if (_createError != 0 || _owner.load(std::memory_order_relaxed) != currentThreadNumber())
        return false;
    if (--_depth > 0)
        return true;
    _owner.store(0, std::memory_order_relaxed);
    return pthread_mutex_unlock(&_mutex) == 0;
}

RecursiveMutex::LockResult RecursiveMutex::_take(int code) {
    LockResult result;
    switch (code) {
    case 0:
        result = LockResult::Acquired;
        break;
    case EOWNERDEAD:
        // The previous holder ended while holding it; the lock is ours now, held once.
        pthread_mutex_consistent(&_mutex);
        result = LockResult::Abandoned;
        break;
    case EBUSY:
        return LockResult::Busy;
    default:
        return LockResult::Failed;
    }
    _depth = 1;
    _owner.store(currentThreadNumber(), std::memory_order_relaxed);
    return result;
}

} // namespace qel::platform
