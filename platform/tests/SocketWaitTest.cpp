// platform/tests/SocketWaitTest.cpp
#include "platform/SocketWait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using qel::platform::SocketReady;
using qel::platform::waitSocket;

// Gives each test its own connected pair of datagram sockets with nothing queued: end 0 can be
// written at once but turns readable after a test sends through end 1.
class SocketPair : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM, 0, _ends), 0); }
    void TearDown() override {
        ::close(_ends[0]);
        ::close(_ends[1]);
    }
    int _ends[2] = {-1, -1};
};

TEST_F(SocketPair, ReadinessAndTimeOut) {
    EXPECT_EQ(waitSocket(_ends[0], SocketReady::Write, 0, 0), 1);
    EXPECT_EQ(waitSocket(_ends[0], SocketReady::Read, 0, 0), 0);
    // 10000 microseconds is a real wait of 10 ms; running out of time gives 0, not -1.
    EXPECT_EQ(waitSocket(_ends[0], SocketReady::Read, 0, 10000), 0);
    EXPECT_EQ(waitSocket(_ends[0], SocketReady::Read, -5, -5), 0) << "negative: no wait";
    ASSERT_EQ(::send(_ends[1], "x", 1, 0), 1);
    EXPECT_EQ(waitSocket(_ends[0], SocketReady::Read, 0, 0), 1);
    // Waiting does not consume the datagram, so this call without limits still finds it.
    EXPECT_EQ(waitSocket(_ends[0], SocketReady::Read), 1);
}

TEST_F(SocketPair, HugeLimitsNeitherOverflowNorWait) {
    ASSERT_EQ(::send(_ends[1], "x", 1, 0), 1);
    // Pairs of seconds and microseconds. INT64_MAX seconds cannot be turned into a smaller unit
    // without overflow.
    const int64_t huge[][2] = {
        {INT64_MAX, INT64_MAX}, {INT64_MAX, 0}, {0, INT64_MAX}, {999999999, 999999999999}};
    for (const auto& limit : huge)
        EXPECT_EQ(waitSocket(_ends[0], SocketReady::Read, limit[0], limit[1]), 1)
            << limit[0] << " s " << limit[1] << " us";
}

TEST(SocketWait, FailsOnHandlesThatAreNoSockets) {
    for (int handle : {-1, 987654}) {
        // Cleared so that an EBADF left by the previous handle cannot satisfy the check below.
        errno = 0;
        EXPECT_EQ(waitSocket(handle, SocketReady::Read, 1, 0), -1) << handle;
        EXPECT_EQ(errno, EBADF);
    }
}

} // namespace
