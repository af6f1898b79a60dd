// class_a/standard/CSockStream.h
#pragma once
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>

#include <cstdint>

namespace qel {

/// A TCP stream socket whose send survives a full send buffer on a non-blocking socket.
class CSockStream : public ACE_SOCK_Stream {
public:
    using ACE_SOCK_Stream::ACE_SOCK_Stream;

    /// Sends once; when that would block (or timed out), waits up to waitLimit for the socket
    /// to become writable and sends once more. Returns the last send's count (a partial count
    /// unchanged) or -1 with the system error set. Never raises a signal for a closed peer.
    int32_t send_blocked(const void* buffer, int32_t length, int flags,
                         const ACE_Time_Value& waitLimit = ACE_Time_Value(180)) const;
};

} // namespace qel
