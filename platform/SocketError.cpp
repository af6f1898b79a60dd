// platform/SocketError.cpp
#include "platform/SocketError.h"

#include <cerrno>

namespace qel::platform {

// Sorts socket error codes for callers that may retry, and gives access to the calling thread's
// errno.
SocketErrorKind socketErrorKind(int64_t code) {
    if (code == EAGAIN || code == EWOULDBLOCK || code == EINPROGRESS)
        return SocketErrorKind::WouldBlock;
    if (code == ETIMEDOUT)
        return SocketErrorKind::TimedOut;
    return SocketErrorKind::Other;
}

int32_t lastSocketError() {
    return errno;
}

void setLastSocketError(int32_t code) {
    errno = code;
}

// ETIME is not ETIMEDOUT, so socketErrorKind sorts it as Other.
int32_t waitTimeoutError() {
    return ETIME;
}

} // namespace qel::platform
