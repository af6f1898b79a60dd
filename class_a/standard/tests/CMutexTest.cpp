// class_a/standard/tests/CMutexTest.cpp
#include "class_a/standard/CMutex.h"

#include <gtest/gtest.h>

#include <thread>

namespace qel::test {
namespace {

TEST(CMutex, ItsHolderLocksAgainAndUnlocksAsOften) {
    CMutex mutex;
    EXPECT_EQ(mutex.lock(), CMutex::Acquired);
    EXPECT_EQ(mutex.lock(), CMutex::Acquired);
    EXPECT_NE(mutex.unlock(), 0);
    EXPECT_NE(mutex.unlock(), 0);
    EXPECT_EQ(mutex.unlock(), 0) << "unlocked more often than locked";
}

TEST(CMutex, OnlyTheHolderMayUnlock) {
    CMutex mutex;
    EXPECT_EQ(mutex.unlock(), 0);
    ASSERT_EQ(mutex.lock(), CMutex::Acquired);
    int32_t otherResult = 1;
    std::thread([&] { otherResult = mutex.unlock(); }).join();
    EXPECT_EQ(otherResult, 0);
    EXPECT_NE(mutex.unlock(), 0);
}

TEST(CMutex, AMutexLeftByAnEndedThreadIsAcquiredAndSaysSo) {
    CMutex mutex;
    std::thread([&] {
        mutex.lock();
        mutex.lock();
    }).join();
    EXPECT_EQ(mutex.lock(), CMutex::AcquiredAbandoned);
    EXPECT_NE(mutex.unlock(), 0);
    EXPECT_EQ(mutex.unlock(), 0) << "the new holder holds it once";
    EXPECT_EQ(mutex.lock(), CMutex::Acquired);
    EXPECT_NE(mutex.unlock(), 0);
}

} // namespace
} // namespace qel::test
