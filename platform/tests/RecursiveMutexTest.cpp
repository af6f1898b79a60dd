// platform/tests/RecursiveMutexTest.cpp
#include "platform/RecursiveMutex.h"

#include <gtest/gtest.h>

#include <thread>

namespace qel::platform {
namespace {

using R = RecursiveMutex::LockResult;

R tryFromAnotherThread(RecursiveMutex& mutex) {
    R result = R::Failed;
    std::thread([&] {
        result = mutex.tryLock();
        if (result == R::Acquired || result == R::Abandoned)
            mutex.unlock();
    }).join();
    return result;
}

TEST(RecursiveMutex, CreatesWithoutError) {
    RecursiveMutex mutex;
    EXPECT_EQ(mutex.createError(), 0);
}

TEST(RecursiveMutex, ExcludesOtherThreadsUntilUnlockedAsOftenAsLocked) {
    RecursiveMutex mutex;
    EXPECT_EQ(tryFromAnotherThread(mutex), R::Acquired);
    ASSERT_EQ(mutex.lock(), R::Acquired);
    ASSERT_EQ(mutex.lock(), R::Acquired);
    ASSERT_EQ(mutex.tryLock(), R::Acquired) << "the holder gets in again";
    EXPECT_EQ(tryFromAnotherThread(mutex), R::Busy);
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(mutex.unlock());
    EXPECT_EQ(tryFromAnotherThread(mutex), R::Busy);
    EXPECT_TRUE(mutex.unlock());
    EXPECT_EQ(tryFromAnotherThread(mutex), R::Acquired);
    EXPECT_FALSE(mutex.unlock()) << "not held";
}

TEST(RecursiveMutex, OnlyTheHolderUnlocks) {
    RecursiveMutex mutex;
    ASSERT_EQ(mutex.lock(), R::Acquired);
    bool otherUnlocked = true;
    std::thread([&] { otherUnlocked = mutex.unlock(); }).join();
    EXPECT_FALSE(otherUnlocked);
    EXPECT_EQ(tryFromAnotherThread(mutex), R::Busy);
    EXPECT_TRUE(mutex.unlock());
}

TEST(RecursiveMutex, AHolderThatEndsAbandonsItToTheNextLocker) {
    RecursiveMutex byLock;
    RecursiveMutex byTry;
    std::thread([&] {
        byLock.lock();
        byLock.lock();
        byTry.lock();
    }).join();
    EXPECT_EQ(byLock.lock(), R::Abandoned);
    EXPECT_EQ(byTry.tryLock(), R::Abandoned);
    EXPECT_TRUE(byLock.unlock());
    EXPECT_FALSE(byLock.unlock()) << "the new holder holds it once";
    EXPECT_TRUE(byTry.unlock());
    EXPECT_EQ(tryFromAnotherThread(byLock), R::Acquired);
    EXPECT_EQ(byLock.lock(), R::Acquired);
    EXPECT_TRUE(byLock.unlock());
}

} // namespace
} // namespace qel::platform
