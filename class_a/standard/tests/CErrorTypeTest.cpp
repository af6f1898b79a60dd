// class_a/standard/tests/CErrorTypeTest.cpp
#include "class_a/standard/CErrorType.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace qel;

namespace {

struct Case {
    int64_t code;
    bool wouldBlock;
};
// EINTR counts as a failure here, not as "not ready". The last row is EAGAIN plus 2^32, whose low
// 32 bits equal EAGAIN: it is told apart only if the code is compared at its full 64-bit width.
const Case kCases[] = {
    {EAGAIN, true},
    {EWOULDBLOCK, true},
    {EINPROGRESS, true},
    {ETIMEDOUT, true},
    {0, false},
    {-1, false},
    {ECONNRESET, false},
    {EPIPE, false},
    {ECONNREFUSED, false},
    {EINTR, false},
    {EBADF, false},
    // The other platform's codes mean nothing here.
    {10035, false},
    {10060, false},
    {10054, false},
    {int64_t{EAGAIN} + (int64_t{1} << 32), false},
};

TEST(CErrorTypeWouldBlock, TellsNotReadyFromFailures) {
    for (const auto& c : kCases)
        EXPECT_EQ(CErrorType::wouldBlock(c.code), c.wouldBlock) << c.code;
}

} // namespace
