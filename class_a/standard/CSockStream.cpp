// class_a/standard/CSockStream.cpp
#include "class_a/standard/CSockStream.h"

#include "class_a/standard/CErrorType.h"
#include "class_a/standard/CException.h"
#include "platform/SocketError.h"
#include "platform/SocketWait.h"

#include <cerrno>
#include <sys/socket.h>

namespace qel {

namespace {

int32_t sendOnce(ACE_HANDLE handle, const void* buffer, int32_t length, int flags) {
    return static_cast<int32_t>(
        ::send(handle, buffer, static_cast<size_t>(length), flags | MSG_NOSIGNAL));
}

} // namespace

int32_t CSockStream::send_blocked(const void* buffer, int32_t length, int flags,
                                  const ACE_Time_Value& waitLimit) const {
    if (length < 0) {
        platform::setLastSocketError(EINVAL);
        return -1;
    }
    const int32_t sent = sendOnce(get_handle(), buffer, length, flags);
    if (sent >= 0)
        return sent;
    if (!CErrorType::wouldBlock(platform::lastSocketError()))
        return -1;
    if (get_handle() == ACE_INVALID_HANDLE)
        QEL_THROW(CException, "CSockStream::send_blocked", CMessage("Cannot transmit buffer."),
                  CMessage("Invalid handle."));
    if (platform::waitSocket(get_handle(), platform::SocketReady::Write, waitLimit.sec(),
                             waitLimit.usec()) < 0)
        return -1;
    return sendOnce(get_handle(), buffer, length, flags);
}

} // namespace qel
