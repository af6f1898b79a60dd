// class_a/standard/CMutex.cpp
#include "class_a/standard/CMutex.h"

namespace qel {

// Translates the platform mutex's lock outcomes into the numeric codes of lock(), and its unlock
// outcome into 1 or 0.
CMutex::~CMutex() = default;

uint32_t CMutex::lock() {
    switch (_handle.lock()) {
    case platform::RecursiveMutex::LockResult::Acquired:
        return Acquired;
    case platform::RecursiveMutex::LockResult::Abandoned:
        return AcquiredAbandoned;
    default:
        return Failed;
    }
}

int32_t CMutex::unlock() {
    return _handle.unlock() ? 1 : 0;
}

} // namespace qel
