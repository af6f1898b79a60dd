// class_a/standard/tests/CGuardTest.cpp
#include "class_a/standard/CGuard.h"

#include "class_a/standard/CNRMutex.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qel::test {
namespace {

/// A lock that records what the guard does to it.
struct RecordingLock {
    // The call is logged before the deliberate failure value goes back, so the test can check
    // order and count.
    int acquire() {
        _calls.push_back("acquire");
        return -1; // the guard does not look at results
    }
    int release() {
        _calls.push_back("release");
        return -1;
    }
    std::vector<std::string> _calls;
};

TEST(CGuard, AcquiresForItsScopeIgnoringResults) {
    RecordingLock lock;
    {
        CGuard<RecordingLock> guard(lock);
        // Checked inside the block, so the single entry shows that the constructor acquires and
        // nothing is released early.
        EXPECT_EQ(lock._calls, std::vector<std::string>{"acquire"});
    }
    EXPECT_EQ(lock._calls, (std::vector<std::string>{"acquire", "release"}));
}

TEST(CGuard, ReleasesWhenAnExceptionLeavesTheScope) {
    CNRMutex mutex;
    EXPECT_THROW(
        {
            CGuard<CNRMutex> guard(mutex);
            throw std::runtime_error("leaves");
        },
        std::runtime_error);
    // By the time this runs, unwinding has destroyed the guard; a release that finds no hold
    // answers -1.
    EXPECT_EQ(mutex.release(), -1) << "still held after the guard went";
}

TEST(CGuard, NestsOnTheHoldingThread) {
    CNRMutex mutex;
    {
        CGuard<CNRMutex> outer(mutex);
        // The second guard takes the mutex again on the same thread, so each guard must undo
        // exactly one hold.
        CGuard<CNRMutex> inner(mutex);
    }
    EXPECT_EQ(mutex.release(), -1);
}

} // namespace
} // namespace qel::test
