// host/frontend/tests/CDHCPListenerTest.cpp
#include "host/frontend/CDHCPListener.h"

#include "class_a/standard/tests/support/TimeFactor.h"
#include "host/frontend/tests/support/FrontendTestSupport.h"
#include "host/tests/FailingCalls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

using namespace qel::host::test;

namespace {

using Clock = std::chrono::steady_clock;

class ListenerFixture : public FrontendBase {
protected:
    void SetUp() override {
        open({std::string(QEL_PLUGIN_DIR) + "/libloadsplit.so"});
        controller.registerQueryResponse("query_read", "read");
    }
    void TearDown() override {
        FailingCalls::disarm(FailingCalls::Recvmsg);
        FrontendBase::TearDown();
    }
    /// The listener's lines about reads it could not make.
    size_t pauseLines(int family) {
        const std::string text = "The DHCP listener on " +
                                 std::string(family == 4 ? "127.0.0.1:" : "[::1]:") +
                                 std::to_string(ports[family]) +
                                 " cannot read its datagrams and pauses between attempts.";
        size_t count = 0;
        for (const auto& e : controller.recorder.snapshot())
            if (e.text == text) {
                EXPECT_EQ(e.level, qel::CException::Warning);
                EXPECT_EQ(e.code, ENOBUFS);
                ++count;
            }
        return count;
    }
    /// Arms failing reads on the family's port, then wakes the listener's waiting read.
    void failReads(int family, int64_t times) {
        FailingCalls::arm(FailingCalls::Recvmsg, ports[family], ENOBUFS, times);
        Client from = client(family);
        from.send("wake");
    }
};

} // namespace

TEST_F(ListenerFixture, ReadsThatKeepFailingArePausedAndLoggedOnce) {
    // Reads failing at once every time do not spin: after the first few the listener pauses
    // longer each time (2 ms, doubling), logs the run once, and reads again when they work.
    for (int family : {4, 6}) {
        SCOPED_TRACE(family);
        const auto start = Clock::now();
        failReads(family, -1);
        // Eight at once, then pauses of 2 + 4 + ... + 128 ms before the sixteenth.
        ASSERT_TRUE(FailingCalls::waitFailed(FailingCalls::Recvmsg, 16, std::chrono::seconds(30)));
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(254));
        EXPECT_LE(FailingCalls::failed(FailingCalls::Recvmsg), 17u);
        EXPECT_EQ(pauseLines(family), 1u);
        FailingCalls::disarm(FailingCalls::Recvmsg);
        Client from = client(family);
        std::string answer;
        from.send("query_read");
        ASSERT_TRUE(from.receive(answer, 5000 * qel::test::timeFactor()));
        EXPECT_EQ(answer, "read");
        // A run that follows the first closely is not logged again.
        failReads(family, 12);
        ASSERT_TRUE(FailingCalls::waitFailed(FailingCalls::Recvmsg, 12, std::chrono::seconds(30)));
        from.send("query_read");
        ASSERT_TRUE(from.receive(answer, 5000 * qel::test::timeFactor()));
        EXPECT_EQ(pauseLines(family), 1u);
    }
}

TEST_F(ListenerFixture, ClosesPromptlyWhileItPausesAfterFailedReads) {
    failReads(4, -1);
    // By the eighteenth the pauses are at their longest, a second.
    ASSERT_TRUE(FailingCalls::waitFailed(FailingCalls::Recvmsg, 18, std::chrono::seconds(30)));
    const auto start = Clock::now();
    frontend.close();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}
