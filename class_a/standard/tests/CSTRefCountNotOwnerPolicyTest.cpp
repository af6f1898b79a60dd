// class_a/standard/tests/CSTRefCountNotOwnerPolicyTest.cpp
#include "class_a/standard/CSTRefCountNotOwnerPolicy.h"

#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/tests/CountingOwnerPolicyCases.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <thread>

namespace qel::test {

using RefCountNotOwner = ::testing::Types<CountingPolicy<CSTRefCountNotOwnerPolicy, false>>;
INSTANTIATE_TYPED_TEST_SUITE_P(RefCountNotOwner, CountingOwnerPolicy, RefCountNotOwner);

namespace {

/// Shows the thread a policy object recorded.
class Recorded : public CSTRefCountNotOwnerPolicy<Tracked> {
public:
    using CSTRefCountNotOwnerPolicy<Tracked>::CSTRefCountNotOwnerPolicy;
    uint32_t thread() const { return _threadId; }
};

TEST(CSTRefCountNotOwnerPolicy, EachObjectRecordsTheThreadThatConstructedIt) {
    Tally tally;
    Tracked x(tally);
    const uint32_t here = platform::currentThreadNumber();
    Recorded original(&x);
    Recorded byDefault;
    EXPECT_EQ(original.thread(), here);
    EXPECT_EQ(byDefault.thread(), here);

    uint32_t copier = 0;
    uint32_t copyRecorded = 0;
    uint32_t assignedRecorded = 0;
    std::thread([&] {
        copier = platform::currentThreadNumber();
        Recorded copy(original);
        copyRecorded = copy.thread();
        Recorded target;
        std::thread([&] { target = original; }).join();
        assignedRecorded = target.thread();
    }).join();
    EXPECT_NE(copier, here);
    EXPECT_EQ(copyRecorded, copier) << "the copying thread, not the source's";
    EXPECT_EQ(assignedRecorded, copier) << "assignment keeps the recorded thread";
    original.freeCount();
}

TEST(CSTRefCountNotOwnerPolicy, TheLastPointerFreesTheCountAndLeavesTheObject) {
    Tally tally;
    Tracked x(tally);
    {
        CGeneralPtr<Tracked, CSTRefCountNotOwnerPolicy> p(&x);
        CGeneralPtr<Tracked, CSTRefCountNotOwnerPolicy> copy(p);
    }
    EXPECT_EQ(tally.deleted, 0);
}

} // namespace
} // namespace qel::test
