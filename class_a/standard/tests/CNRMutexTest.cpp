// class_a/standard/tests/CNRMutexTest.cpp
#include "class_a/standard/CNRMutex.h"

#include <gtest/gtest.h>

#include <thread>

namespace qel::test {
namespace {

TEST(CNRMutex, ItsHolderAcquiresAgainAndReleasesAsOften) {
    CNRMutex mutex;
    EXPECT_EQ(mutex.acquire(), 0);
    EXPECT_EQ(mutex.acquire(), 0);
    EXPECT_EQ(mutex.release(), 0);
    EXPECT_EQ(mutex.release(), 0);
    EXPECT_EQ(mutex.release(), -1) << "released more often than acquired";
}

TEST(CNRMutex, OnlyTheHolderMayRelease) {
    CNRMutex mutex;
    EXPECT_EQ(mutex.release(), -1);
    ASSERT_EQ(mutex.acquire(), 0);
    int otherResult = 0;
    std::thread([&] { otherResult = mutex.release(); }).join();
    EXPECT_EQ(otherResult, -1);
    EXPECT_EQ(mutex.release(), 0);
}

TEST(CNRMutex, AMutexLeftByAnEndedThreadIsAcquired) {
    CNRMutex mutex;
    std::thread([&] { mutex.acquire(); }).join();
    EXPECT_EQ(mutex.acquire(), 0);
    EXPECT_EQ(mutex.release(), 0);
    // Usable as before.
    int otherResult = -2;
    std::thread([&] {
        otherResult = mutex.acquire();
        mutex.release();
    }).join();
    EXPECT_EQ(otherResult, 0);
}

} // namespace
} // namespace qel::test
