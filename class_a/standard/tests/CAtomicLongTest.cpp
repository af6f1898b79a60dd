// class_a/standard/tests/CAtomicLongTest.cpp
#include "class_a/standard/CAtomicLong.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace qel::test {
namespace {

// Checks a 32-bit counter with atomic changes, first on one thread and then on eight. A table
// gives each operation a start and an expected result, with most weight on the two ends of the
// range, where values wrap around instead of failing. The threaded test then compares the final
// sum with the number of changes made.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct Step {
    const char* name;
    int32_t start;
    std::function<int32_t(CAtomicLong&)> op;
    int32_t result; // returned, and then the value
};

// Wrapping follows 32-bit arithmetic: max plus max is 4294967294, which reads as -2, and 0 minus
// min gives min again. The setters use a comma expression to read the value back, because each
// operation here must return a number.
const Step kSteps[] = {
    {"increment from 0", 0, [](CAtomicLong& a) { return a.increment(); }, 1},
    {"decrement from 2", 2, [](CAtomicLong& a) { return a.decrement(); }, 1},
    {"add -3 to 1", 1, [](CAtomicLong& a) { return a.add(-3); }, -2},
    {"subtract 1 from min", kMin, [](CAtomicLong& a) { return a.subtract(1); }, kMax},
    {"increment max", kMax, [](CAtomicLong& a) { return a.increment(); }, kMin},
    {"decrement min", kMin, [](CAtomicLong& a) { return a.decrement(); }, kMax},
    {"add max to max", kMax, [](CAtomicLong& a) { return a.add(kMax); }, -2},
    {"subtract min from 0", 0, [](CAtomicLong& a) { return a.subtract(kMin); }, kMin},
    {"setZero", 77, [](CAtomicLong& a) { return a.setZero(), a.value(); }, 0},
    {"setMinusOne", 77, [](CAtomicLong& a) { return a.setMinusOne(), a.value(); }, -1},
    {"setZero of min", kMin, [](CAtomicLong& a) { return a.setZero(), a.value(); }, 0},
};

TEST(CAtomicLong, OperationsReturnTheNewValueAndWrap) {
    for (const auto& s : kSteps) {
        CAtomicLong counter(s.start);
        EXPECT_EQ(s.op(counter), s.result) << s.name;
        EXPECT_EQ(counter.value(), s.result) << s.name;
    }
}

TEST(CAtomicLong, CountsUpAndDown) {
    CAtomicLong counter(0);
    EXPECT_EQ(counter.increment(), 1);
    EXPECT_EQ(counter.increment(), 2);
    EXPECT_EQ(counter.decrement(), 1);
    EXPECT_EQ(counter.value(), 1);
}

TEST(CAtomicLong, EightThreadsLoseNoChange) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 50000;
    CAtomicLong counter(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // One round adds 1 and 2 and takes away 1, so it nets 2. Eight threads with 50000
                // rounds must end at 800000.
                counter.increment();
                counter.add(2);
                counter.subtract(1);
                // Mixes one read into the running changes. Its result is not checked, as it
                // depends on timing.
                if (t == 0 && i == kRounds / 2)
                    counter.value();
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(counter.value(), kThreads * kRounds * 2);
}

} // namespace
} // namespace qel::test
