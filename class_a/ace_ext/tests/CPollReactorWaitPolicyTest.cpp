// class_a/ace_ext/tests/CPollReactorWaitPolicyTest.cpp
#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/ace_ext/tests/ReactorTestSupport.h"
#include "class_a/ace_ext/tests/support/ReactorMasks.h"

#include <gtest/gtest.h>

#include <memory>

using qel::CPollReactorHandleSet;
using qel::CPollReactorWaitPolicy;
using qel::CSTReactorRegistration;
using namespace qel::test;

namespace {

using namespace qel::test::masks;

// Runs the wait step against real pipes: it polls the handles in the registration's wait set,
// fills the caller's dispatch set with what was ready, and returns the number of ready events plus
// due timers. Members are declared so that the handlers and pipes outlive the registration, which
// in turn outlives the wait policy pointing to it.
class PollWait : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(reg.open(64, nullptr, nullptr), 0); }

    // The manager returns its sets by base pointer and leaves ownership to the caller. The cast
    // relies on this registration's manager making poll sets.
    std::unique_ptr<CPollReactorHandleSet> dispatchSet() {
        return std::unique_ptr<CPollReactorHandleSet>(
            static_cast<CPollReactorHandleSet*>(reg.manager()->createHandleSet()));
    }

    RecordingHandler a, b, c;
    Pipe p, q, r;
    CSTReactorRegistration reg;
    CPollReactorWaitPolicy<CSTReactorRegistration> wait{&reg};
};

TEST_F(PollWait, CountsEveryReadyEventAndFillsTheDispatchSet) {
    reg.registerHandler(p.readEnd(), &a, R);
    reg.registerHandler(q.readEnd(), &b, R);
    reg.registerHandler(r.writeEnd(), &c, R | W); // a write end: writable, never readable
    p.put();
    auto set = dispatchSet();
    ACE_Time_Value zero(0);
    // Data in p and the free space in r's pipe make two events; q is empty and adds none.
    EXPECT_EQ(wait.wait(*set, &zero), 2);
    EXPECT_EQ(set->bits(p.readEnd()), 1);
    EXPECT_EQ(set->bits(q.readEnd()), 0);
    EXPECT_EQ(set->bits(r.writeEnd()), 2);
    EXPECT_EQ(set->count(), 2u);
}

TEST_F(PollWait, AddsDueTimersToTheCount) {
    reg.registerHandler(p.readEnd(), &a, R);
    auto queue = reg.timerQueuePointer();
    const ACE_Time_Value now = queue->gettimeofday();
    queue->schedule(&a, nullptr, now - ACE_Time_Value(1));
    queue->schedule(&a, nullptr, now + ACE_Time_Value(3600));
    p.put();
    auto set = dispatchSet();
    // A null timeout would block without end if nothing were ready, so returning at all is part of
    // the check. The timer an hour ahead is not counted.
    EXPECT_EQ(wait.wait(*set, nullptr), 2); // the input and the overdue timer, no waiting
    queue->cancel(&a);
}

TEST_F(PollWait, TimesOutWithNothingReady) {
    reg.registerHandler(p.readEnd(), &a, R);
    auto set = dispatchSet();
    ACE_Time_Value shortWait(0, 5000);
    EXPECT_EQ(wait.wait(*set, &shortWait), 0);
    EXPECT_EQ(set->count(), 0u);
    EXPECT_EQ(shortWait, ACE_Time_Value(0, 5000)); // the caller's value is left alone
}

TEST_F(PollWait, SuspendedHandlesAreLeftOutOfTheWait) {
    reg.registerHandler(p.readEnd(), &a, R);
    reg.registerHandler(q.readEnd(), &b, R);
    reg.suspendHandler(p.readEnd());
    p.put();
    auto set = dispatchSet();
    ACE_Time_Value zero(0);
    // p already holds data, so only its suspension can explain the 0.
    EXPECT_EQ(wait.wait(*set, &zero), 0);
    reg.resumeHandler(p.readEnd());
    // The data was never read, so the same input is reported as soon as the handle is back in the
    // wait set.
    EXPECT_EQ(wait.wait(*set, &zero), 1);
    EXPECT_EQ(set->bits(p.readEnd()), 1);
}

TEST_F(PollWait, NothingToWaitForAndNoDeadlineFailsAtOnce) {
    auto set = dispatchSet();
    // With no handle and no time limit nothing could ever end the wait, hence an error instead of
    // a block.
    EXPECT_EQ(wait.wait(*set, nullptr), -1);
    // With a deadline the wait runs its course, so that timers still fire.
    ACE_Time_Value shortWait(0, 1000);
    EXPECT_EQ(wait.wait(*set, &shortWait), 0);
}

} // namespace
