// class_a/standard/tests/CSleepTest.cpp
#include "class_a/standard/CSleep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>

namespace {

using qel::CSleep;
using Clock = std::chrono::steady_clock;

int64_t elapsedMs(const std::function<void()>& fn) {
    const auto start = Clock::now();
    fn();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct Case {
    const char* name;
    std::function<void()> sleep;
    int64_t atLeastMs;
};

// Only lower bounds: a loaded machine may sleep longer, never shorter.
TEST(CSleep, SleepsAtLeastTheWholeMilliseconds) {
    const Case cases[] = {
        {"milliseconds(30)", [] { CSleep::milliseconds(30); }, 30},
        {"milliseconds(1015)", [] { CSleep::milliseconds(1015); }, 1015},
        {"microseconds(25000)", [] { CSleep::microseconds(25000); }, 25},
        {"nanoseconds(2500000)", [] { CSleep::nanoseconds(2500000); }, 2},
        {"sleep(0, 20000000)", [] { CSleep::sleep(0, 20000000); }, 20},
        {"seconds(1)", [] { CSleep::seconds(1); }, 1000},
    };
    for (const auto& c : cases)
        EXPECT_GE(elapsedMs(c.sleep), c.atLeastMs) << c.name;
}

// A negative total must not turn into an endless wait (a hang fails the test by its limit).
TEST(CSleep, NegativeOrSubMillisecondTimesReturn) {
    CSleep::seconds(-1);
    CSleep::milliseconds(-5);
    CSleep::microseconds(999);
    CSleep::nanoseconds(999999);
    CSleep::sleep(INT_MIN, INT_MIN);
    CSleep::sleep(-2147483, 0);
    SUCCEED();
}

} // namespace
