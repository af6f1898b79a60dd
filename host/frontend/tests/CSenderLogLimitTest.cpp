// host/frontend/tests/CSenderLogLimitTest.cpp
#include "host/frontend/CSenderLogLimit.h"

#include <gtest/gtest.h>

#include <string>

using qel::host::CSenderLogLimit;

namespace {

TEST(CSenderLogLimit, OneLinePerSenderPerIntervalWithTheCountHeldBack) {
    int64_t now = 5000;
    CSenderLogLimit limit(1000, [&] { return now; });
    uint64_t suppressed = 99;
    EXPECT_TRUE(limit.admit("192.0.2.7", suppressed));
    EXPECT_EQ(suppressed, 0u);
    for (int i = 0; i < 199; ++i)
        EXPECT_FALSE(limit.admit("192.0.2.7", suppressed));
    // Another sender is not held back by the first.
    EXPECT_TRUE(limit.admit("2001:db8::7", suppressed));
    EXPECT_EQ(suppressed, 0u);
    now += 999;
    EXPECT_FALSE(limit.admit("192.0.2.7", suppressed));
    now += 1;
    EXPECT_TRUE(limit.admit("192.0.2.7", suppressed));
    EXPECT_EQ(suppressed, 200u);
    now += 5000;
    EXPECT_TRUE(limit.admit("192.0.2.7", suppressed));
    EXPECT_EQ(suppressed, 0u);
}

TEST(CSenderLogLimit, AFloodOfSendersStaysWithinTheTable) {
    int64_t now = 0;
    CSenderLogLimit limit(1000, [&] { return now; });
    uint64_t suppressed = 0;
    for (size_t i = 0; i < CSenderLogLimit::kMaxSenders; ++i)
        EXPECT_TRUE(limit.admit("10.0." + std::to_string(i), suppressed));
    // While the table is full of senders heard within the interval, new ones share one line.
    EXPECT_TRUE(limit.admit("198.51.100.1", suppressed));
    EXPECT_FALSE(limit.admit("198.51.100.2", suppressed));
    EXPECT_FALSE(limit.admit("198.51.100.3", suppressed));
    // Once they are quiet for the interval, they make room again.
    now += 1000;
    EXPECT_TRUE(limit.admit("198.51.100.2", suppressed));
    EXPECT_EQ(suppressed, 0u);
}

} // namespace
