// class_a/standard/CNRMutex.cpp
#include "class_a/standard/CNRMutex.h"

#include <ace/Log_Msg.h>

#include <cerrno>

namespace qel {

// Wraps a platform mutex, logs its creation error instead of throwing, and reduces lock and unlock
// outcomes to 0 or -1.
CNRMutex::CNRMutex() {
    if (_mutex.createError() != 0) {
        // ACE's %p prints errno's text, so errno must be set first.
        errno = _mutex.createError();
        ACE_ERROR((LM_ERROR, ACE_TEXT("%p\n"), ACE_TEXT("ACE_Mutex::ACE_Mutex")));
    }
}

CNRMutex::~CNRMutex() = default;

int CNRMutex::acquire() {
    using R = platform::RecursiveMutex::LockResult;
    const R result = _mutex.lock();
    return result == R::Acquired || result == R::Abandoned ? 0 : -1;
}

int CNRMutex::release() {
    return _mutex.unlock() ? 0 : -1;
}

} // namespace qel
