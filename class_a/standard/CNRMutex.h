// class_a/standard/CNRMutex.h
#pragma once
#include "platform/RecursiveMutex.h"

namespace qel {

/// The mutex that framework objects embed; locked through CGuard<CNRMutex>. Its holder may
/// acquire it again and must release it as often.
class CNRMutex {
public:
    /// A failed creation is written to ACE's log and leaves a mutex whose every call fails.
    CNRMutex();
    virtual ~CNRMutex();
    CNRMutex(const CNRMutex&) = delete;
    CNRMutex& operator=(const CNRMutex&) = delete;

    /// Waits without time-out: 0, also when the previous holder ended without releasing; -1 on
    /// failure.
    int acquire();
    /// 0, or -1 when the calling thread does not hold the mutex.
    int release();

private:
    platform::RecursiveMutex _mutex;
};

} // namespace qel
