// platform/tests/ManualResetEventTest.cpp
#include "platform/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace qel::platform {
namespace {

using std::chrono::milliseconds;

TEST(ManualResetEvent, TestsWithoutWaitingWhenTheTimeIsZeroOrLess) {
    ManualResetEvent event;
    EXPECT_FALSE(event.waitFor(milliseconds(0)));
    EXPECT_FALSE(event.waitFor(milliseconds(-10)));
    EXPECT_FALSE(event.waitFor(milliseconds(5)));
    event.set();
    EXPECT_TRUE(event.waitFor(milliseconds(0)));
    EXPECT_TRUE(event.waitFor(milliseconds(-10)));
}

TEST(ManualResetEvent, StaysSetUntilReset) {
    ManualResetEvent event(true);
    event.wait();
    event.wait();
    EXPECT_TRUE(event.waitFor(milliseconds(0)));
    event.reset();
    EXPECT_FALSE(event.waitFor(milliseconds(0)));
    event.set();
    event.set();
    EXPECT_TRUE(event.waitFor(milliseconds(0)));
}

TEST(ManualResetEvent, SettingReleasesEveryWaiter) {
    constexpr int kWaiters = 6;
    ManualResetEvent event;
    std::vector<ManualResetEvent> ready(kWaiters);
    std::vector<int> results(kWaiters, 0);
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&, i] {
            ready[i].set();
            if (i % 3 == 0) {
                event.wait();
                results[i] = 1;
            } else {
                results[i] =
                    event.waitFor(i % 3 == 1 ? std::chrono::hours(1) : milliseconds::max()) ? 1 : 0;
            }
        });
    for (auto& r : ready)
        r.wait();
    event.set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(results, std::vector<int>(kWaiters, 1));
}

} // namespace
} // namespace qel::platform
