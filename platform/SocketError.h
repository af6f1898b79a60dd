// platform/SocketError.h
#pragma once
#include <cstdint>

namespace qel::platform {

/// What a socket error code means to a caller that may retry.
enum class SocketErrorKind {
    Other,      ///< a real failure (or no error)
    WouldBlock, ///< the operation would have to wait (EAGAIN, EWOULDBLOCK, EINPROGRESS)
    TimedOut,   ///< the connection or operation timed out (ETIMEDOUT)
};

SocketErrorKind socketErrorKind(int64_t code);

/// The calling thread's last socket error (errno here).
int32_t lastSocketError();
void setLastSocketError(int32_t code);

/// The error number that timed socket waits leave when their time-out ends first (ETIME).
int32_t waitTimeoutError();

} // namespace qel::platform
