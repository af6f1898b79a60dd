// platform/RecursiveMutex.cpp
#include "platform/RecursiveMutex.h"

#include <cerrno>

namespace qel::platform {

RecursiveMutex::RecursiveMutex() {
    pthread_mutexattr_t attr;
    _createError = pthread_mutexattr_init(&attr);
    if (_createError != 0)
        return;
    _createError = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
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
    return _result(pthread_mutex_lock(&_mutex));
}

RecursiveMutex::LockResult RecursiveMutex::tryLock() {
    if (_createError != 0)
        return LockResult::Failed;
    return _result(pthread_mutex_trylock(&_mutex));
}

bool RecursiveMutex::unlock() {
    return _createError == 0 && pthread_mutex_unlock(&_mutex) == 0;
}

RecursiveMutex::LockResult RecursiveMutex::_result(int code) {
    switch (code) {
    case 0:
        return LockResult::Acquired;
    case EOWNERDEAD:
        // The previous holder ended while holding it; the lock is ours now.
        pthread_mutex_consistent(&_mutex);
        return LockResult::Abandoned;
    case EBUSY:
        return LockResult::Busy;
    default:
        return LockResult::Failed;
    }
}

} // namespace qel::platform
