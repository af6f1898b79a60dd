// platform/tests/ThreadExitHookTest.cpp
#include "platform/ThreadExitHook.h"

#include "platform/ManualResetEvent.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qel::platform {
namespace {

/// The thread numbers a hook was told about, and on which thread each call ran.
struct Ended {
    void add(uint32_t number) {
        std::lock_guard<std::mutex> guard(_mutex);
        _numbers.push_back(number);
        _callers.push_back(currentThreadNumber());
    }
    std::vector<uint32_t> numbers() {
        std::lock_guard<std::mutex> guard(_mutex);
        return _numbers;
    }
    std::vector<uint32_t> callers() {
        std::lock_guard<std::mutex> guard(_mutex);
        return _callers;
    }
    std::mutex _mutex;
    std::vector<uint32_t> _numbers;
    std::vector<uint32_t> _callers;
};

TEST(ThreadExitHook, RunsOnTheEndingThreadWithItsNumber) {
    Ended ended;
    ThreadExitHook hook([&](uint32_t n) { ended.add(n); });
    uint32_t number = 0;
    std::thread([&] { number = currentThreadNumber(); }).join();
    EXPECT_EQ(ended.numbers(), std::vector<uint32_t>{number});
    EXPECT_EQ(ended.callers(), std::vector<uint32_t>{number});
}

TEST(ThreadExitHook, IgnoresThreadsWithoutANumberAndStopsWithTheHook) {
    Ended ended;
    {
        ThreadExitHook hook([&](uint32_t n) { ended.add(n); });
        std::thread([] {}).join();
    }
    std::thread([] { currentThreadNumber(); }).join();
    EXPECT_TRUE(ended.numbers().empty());
}

TEST(ThreadExitHook, EveryLivingHookHearsOfEveryEnd) {
    Ended first;
    Ended second;
    ThreadExitHook a([&](uint32_t n) { first.add(n); });
    ThreadExitHook b([&](uint32_t n) { second.add(n); });
    std::vector<uint32_t> numbers(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < numbers.size(); ++i)
        threads.emplace_back([&numbers, i] { numbers[i] = currentThreadNumber(); });
    for (auto& t : threads)
        t.join();
    auto sorted = [](std::vector<uint32_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(first.numbers()), sorted(numbers));
    EXPECT_EQ(sorted(second.numbers()), sorted(numbers));
}

TEST(ThreadExitHook, ACallbackMayCreateAndDestroyOtherHooks) {
    Ended late;
    std::unique_ptr<ThreadExitHook> victim;
    std::unique_ptr<ThreadExitHook> created;
    bool victimRan = false;
    // Hooks are visited newest first: the remover runs before its victim.
    victim = std::make_unique<ThreadExitHook>([&](uint32_t) { victimRan = true; });
    ThreadExitHook remover([&](uint32_t) {
        victim.reset();
        created = std::make_unique<ThreadExitHook>([&](uint32_t n) { late.add(n); });
    });
    std::thread([] { currentThreadNumber(); }).join();
    EXPECT_FALSE(victimRan);
    EXPECT_TRUE(late.numbers().empty()) << "a hook made during an end hears only later ends";
    uint32_t number = 0;
    std::thread([&] { number = currentThreadNumber(); }).join();
    EXPECT_EQ(late.numbers(), std::vector<uint32_t>{number});
    created.reset();
}

TEST(ThreadExitHook, DestroyingWaitsForARunningCallback) {
    ManualResetEvent entered;
    ManualResetEvent proceed;
    ManualResetEvent destroyed;
    bool finished = false;
    auto hook = std::make_unique<ThreadExitHook>([&](uint32_t) {
        entered.set();
        proceed.wait();
        finished = true;
    });
    std::thread ending([] { currentThreadNumber(); });
    entered.wait();
    std::thread destroyer([&] {
        hook.reset();
        destroyed.set();
    });
    // A correct hook keeps the destroyer waiting; a broken one lets it through here.
    EXPECT_FALSE(destroyed.waitFor(std::chrono::milliseconds(100)));
    proceed.set();
    destroyer.join();
    ending.join();
    EXPECT_TRUE(finished);
}

} // namespace
} // namespace qel::platform
