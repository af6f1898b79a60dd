// platform/SocketWait.h
#pragma once
#include <cstdint>

namespace qel::platform {

enum class SocketReady { Read, Write };

/// Waits until the socket is ready for reading or writing, at most `seconds` plus
/// `microseconds` (a negative limit does not wait; limits beyond about 30 years are cut to
/// that). Uses poll, so any descriptor number works. 1: ready (or in error, which the next
/// call on the socket reports); 0: the limit passed; -1: the wait failed, errno set. An
/// interrupted wait goes on for the time that is left.
int32_t waitSocket(int handle, SocketReady what, int64_t seconds, int64_t microseconds);
/// The same without a limit.
int32_t waitSocket(int handle, SocketReady what);

} // namespace qel::platform
