// platform/tests/SocketErrorTest.cpp
#include "platform/SocketError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using qel::platform::SocketErrorKind;

// Checks how errno values fall into the SocketErrorKind groups and that an error code set through
// the module can be read back. EAGAIN and EWOULDBLOCK are one number on Linux, so a switch could
// not list both.
TEST(SocketErrorKind, MapsErrnoValues) {
    using qel::platform::socketErrorKind;
    EXPECT_EQ(socketErrorKind(EAGAIN), SocketErrorKind::WouldBlock);
    EXPECT_EQ(socketErrorKind(EWOULDBLOCK), SocketErrorKind::WouldBlock);
    EXPECT_EQ(socketErrorKind(EINPROGRESS), SocketErrorKind::WouldBlock);
    EXPECT_EQ(socketErrorKind(ETIMEDOUT), SocketErrorKind::TimedOut);
    // ETIME, which waitTimeoutError() gives below, stays Other; ETIMEDOUT is the one that maps to
    // TimedOut.
    EXPECT_EQ(socketErrorKind(ETIME), SocketErrorKind::Other);
    EXPECT_EQ(socketErrorKind(ECONNRESET), SocketErrorKind::Other);
    EXPECT_EQ(socketErrorKind(0), SocketErrorKind::Other);
    EXPECT_EQ(qel::platform::waitTimeoutError(), ETIME);
    qel::platform::setLastSocketError(ECONNREFUSED);
    EXPECT_EQ(qel::platform::lastSocketError(), ECONNREFUSED);
}

} // namespace
