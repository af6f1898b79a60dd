// platform/tests/ThreadNumberTest.cpp
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace qel::platform {
namespace {

// Checks that currentThreadNumber() gives a thread one nonzero number for life and that no two
// threads share one, whether they run in turn or together.
TEST(ThreadNumber, IsStableWithinAThreadAndNeverZero) {
    const uint32_t mine = currentThreadNumber();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(currentThreadNumber(), mine);
}

TEST(ThreadNumber, IsNeverGivenToALaterThread) {
    // Kernel ids of ended threads come back at once; these numbers must not.
    std::set<uint32_t> seen = {currentThreadNumber()};
    for (int i = 0; i < 200; ++i) {
        uint32_t number = 0;
        // Joined before the next one starts, so the system is free to reuse the ended thread's id
        // and stack.
        std::thread([&] {
            number = currentThreadNumber();
            EXPECT_EQ(currentThreadNumber(), number);
        }).join();
        EXPECT_TRUE(seen.insert(number).second) << "number " << number << " given twice";
    }
}

TEST(ThreadNumber, ConcurrentThreadsGetDistinctNumbers) {
    constexpr int kThreads = 16;
    // Sized up front: each thread writes its own element, so no lock is needed. A duplicate would
    // make the set smaller than 16.
    std::vector<uint32_t> numbers(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&numbers, i] { numbers[i] = currentThreadNumber(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(std::set<uint32_t>(numbers.begin(), numbers.end()).size(), size_t(kThreads));
}

} // namespace
} // namespace qel::platform
