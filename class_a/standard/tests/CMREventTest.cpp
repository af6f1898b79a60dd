// class_a/standard/tests/CMREventTest.cpp
#include "class_a/standard/CMREvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

namespace qel::test {
namespace {

struct TestWait {
    int32_t seconds;
    int32_t microseconds;
};

// Waits that end at once on an event that is not set: none reaches a whole millisecond.
const TestWait kImmediate[] = {{0, 0}, {0, 999}, {0, -5}, {-1, 0}, {-3, 2500000}, {1, -1000000}};

TEST(CMREvent, AZeroWaitOnAnUnsetEventTimesOut) {
    CMREvent event;
    for (const auto& w : kImmediate) {
        errno = 0;
        EXPECT_EQ(event.wait(w.seconds, w.microseconds), -1) << w.seconds << "s " << w.microseconds;
        EXPECT_EQ(errno, ETIME);
    }
    EXPECT_EQ(event.wait(0, 20000), -1);
}

TEST(CMREvent, StaysSetUntilReset) {
    CMREvent event;
    EXPECT_EQ(event.signal(), 0);
    for (const auto& w : kImmediate)
        EXPECT_EQ(event.wait(w.seconds, w.microseconds), 0) << w.seconds << "s " << w.microseconds;
    EXPECT_EQ(event.wait(), 0);
    EXPECT_EQ(event.wait(), 0);
    EXPECT_EQ(event.signal(), 0);
    EXPECT_EQ(event.reset(), 0);
    EXPECT_EQ(event.wait(0, 0), -1);
    EXPECT_EQ(event.reset(), 0);
    EXPECT_EQ(event.wait(0, 0), -1);
}

TEST(CMREvent, ASignalReleasesEveryWaiter) {
    constexpr int kWaiters = 8;
    CMREvent event;
    CMREvent allStarted;
    std::atomic<int> started{0};
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&, timed = i % 2 == 0] {
            if (started.fetch_add(1) + 1 == kWaiters)
                allStarted.signal();
            const int result = timed ? event.wait(3600, 0) : event.wait();
            if (result == 0)
                released.fetch_add(1);
        });
    allStarted.wait();
    event.signal();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), kWaiters);
}

TEST(CMREvent, ASignalFromAnotherThreadEndsATimedWait) {
    CMREvent event;
    std::thread signaller([&] { event.signal(); });
    EXPECT_EQ(event.wait(3600, 0), 0);
    signaller.join();
}

} // namespace
} // namespace qel::test
