// class_a/ace_ext/tests/CPollReactorRegistrationPolicyTest.cpp
#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/ace_ext/tests/ReactorTestSupport.h"
#include "class_a/ace_ext/tests/support/ReactorMasks.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <ace/Timer_Heap.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using qel::CSTReactorRegistration;
using namespace qel::test;

namespace {

using namespace qel::test::masks;

// Exercises the registration side of the reactor directly, with no wait involved: which slot a
// handler gets, which handle set holds its masks, and what a removal or close reports back. Handle
// set type 0 is the wait set, 1 the suspend set and 2 the ready set. Handlers append their upcalls
// to the shared log, so a test can compare the exact sequence. The table must be opened before
// anything is registered, which the fixture does for each test.
class Registration : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a table that was not opened.
    void SetUp() override { ASSERT_EQ(reg.open(1024, nullptr, nullptr), 0); }

    // Gives the slot of a registered handle or -1. The validity of the handler decides, so a slot
    // number left over from a failed lookup cannot be mistaken for a hit.
    int slotOf(ACE_HANDLE h) {
        CSTReactorRegistration::HandlerPointerType handler;
        int slot = -1;
        reg.findHandler(handler, h, &slot);
        return handler.isValid() ? slot : -1;
    }
    int waitBits(ACE_HANDLE h) { return reg.createHandleSetPtr(0)->bits(h); }
    int suspendBits(ACE_HANDLE h) { return reg.createHandleSetPtr(1)->bits(h); }

    CSTReactorRegistration reg;
    std::vector<Upcall> log;
};

TEST_F(Registration, FirstRegistrationsTakeSlotsInOrder) {
    // An opened table already reports one entry although no handler is registered. The first
    // handler still goes to slot 0, so two registrations bring the count to 2 and not to 3.
    EXPECT_EQ(reg.entriesInUse(), 1u);
    RecordingHandler a(&log), b(&log);
    Pipe p, q;
    ASSERT_EQ(reg.registerHandler(p.readEnd(), &a, R), 0);
    ASSERT_EQ(reg.registerHandler(q.readEnd(), &b, R), 0);
    EXPECT_EQ(slotOf(p.readEnd()), 0);
    EXPECT_EQ(slotOf(q.readEnd()), 1);
    EXPECT_EQ(reg.entriesInUse(), 2u);
    EXPECT_EQ(reg.handleAt(1), q.readEnd());
}

TEST_F(Registration, RemovingTrailingSlotsLowersTheCountAndSlotZeroIsReused) {
    RecordingHandler h0(&log), h1(&log), h2(&log);
    Pipe p0, p1, p2;
    reg.registerHandler(p0.readEnd(), &h0, R);
    reg.registerHandler(p1.readEnd(), &h1, R);
    reg.registerHandler(p2.readEnd(), &h2, R);
    ASSERT_EQ(reg.entriesInUse(), 3u);
    reg.removeHandler(p1.readEnd(), R);
    // The count is the highest used slot plus one, so freeing slot 1 while slot 2 is taken does
    // not lower it.
    EXPECT_EQ(reg.entriesInUse(), 3u); // a hole in the middle
    reg.removeHandler(p2.readEnd(), R);
    // Freeing slot 2 lets the count fall past slot 1 as well, from 3 straight to 1, because slot 0
    // is the last one still in use.
    EXPECT_EQ(reg.entriesInUse(), 1u); // past both trailing free slots
    reg.removeHandler(p0.readEnd(), R);
    EXPECT_EQ(reg.entriesInUse(), 0u);
    reg.registerHandler(p2.readEnd(), &h2, W);
    EXPECT_EQ(slotOf(p2.readEnd()), 0);
    EXPECT_EQ(reg.entriesInUse(), 1u);
}

TEST_F(Registration, FreeSlotInTheMiddleIsFilledFirst) {
    RecordingHandler h0(&log), h1(&log), h2(&log);
    Pipe p0, p1, p2;
    reg.registerHandler(p0.readEnd(), &h0, R);
    reg.registerHandler(p1.readEnd(), &h1, R);
    reg.removeHandler(p0.readEnd(), R);
    reg.registerHandler(p2.readEnd(), &h2, R);
    // The search starts from the lowest free slot, so the hole at 0 is taken before the table
    // grows to slot 2.
    EXPECT_EQ(slotOf(p2.readEnd()), 0);
    EXPECT_EQ(reg.entriesInUse(), 2u);
}

TEST_F(Registration, SameHandlerAddsMasksAnotherHandlerIsRefused) {
    RecordingHandler a(&log), b(&log);
    Pipe p;
    ASSERT_EQ(reg.registerHandler(p.readEnd(), &a, R), 0);
    // Registering the same handler again merges the masks, read 1 and exception 4 giving 5, and
    // takes no further slot.
    ASSERT_EQ(reg.registerHandler(p.readEnd(), &a, X), 0);
    EXPECT_EQ(waitBits(p.readEnd()), 5);
    EXPECT_EQ(reg.entriesInUse(), 1u);
    // Cleared first so that the value checked below can come only from the call under test.
    errno = 0;
    EXPECT_EQ(reg.registerHandler(p.readEnd(), &b, W), -1);
    EXPECT_EQ(errno, EEXIST);
    // The refused registration must leave the first handler's masks as they were; otherwise that
    // handler would be called for writes it never asked for.
    EXPECT_EQ(waitBits(p.readEnd()), 5);
    CSTReactorRegistration::HandlerPointerType found;
    reg.findHandler(found, p.readEnd());
    EXPECT_EQ(found.get(), &a);
}

TEST_F(Registration, InvalidHandleIsRefusedWithEinval) {
    RecordingHandler a(&log); // its own handle is -1
    errno = 0;
    // An invalid handle is replaced by the handler's own one, and this is refused because that one
    // is invalid too.
    EXPECT_EQ(reg.registerHandler(ACE_INVALID_HANDLE, &a, R), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(reg.registerHandler(5, nullptr, R), -1);
    EXPECT_EQ(reg.entriesInUse(), 1u);
}

TEST_F(Registration, MinusOneTakesTheHandlersOwnHandle) {
    RecordingHandler a(&log);
    Pipe p;
    a.handle = p.readEnd();
    ASSERT_EQ(reg.registerHandler(ACE_INVALID_HANDLE, &a, R), 0);
    EXPECT_EQ(slotOf(p.readEnd()), 0);
}

TEST_F(Registration, FullTableRefusesWithEnomemAndLeavesTheSetsAlone) {
    CSTReactorRegistration small;
    ASSERT_EQ(small.open(2, nullptr, nullptr), 0);
    RecordingHandler a(&log), b(&log), c(&log);
    Pipe p, q, r;
    ASSERT_EQ(small.registerHandler(p.readEnd(), &a, R), 0);
    ASSERT_EQ(small.registerHandler(q.readEnd(), &b, R), 0);
    errno = 0;
    // Both slots are taken, so there is no room for a third handler.
    EXPECT_EQ(small.registerHandler(r.readEnd(), &c, R), -1);
    EXPECT_EQ(errno, ENOMEM);
    // The refusal must come before the wait set is touched, or the set would hold a handle that
    // has no handler to dispatch to.
    EXPECT_EQ(small.createHandleSetPtr(0)->bits(r.readEnd()), 0);
}

TEST_F(Registration, UnknownHandlesAreNotFound) {
    CSTReactorRegistration::HandlerPointerType handler;
    errno = 0;
    reg.findHandler(handler, 77);
    EXPECT_FALSE(handler.isValid());
    EXPECT_EQ(errno, ENOENT);
    // Removing an unknown handle is an error, while suspending or resuming one is accepted as
    // having nothing to do.
    EXPECT_EQ(reg.removeHandler(77, R), -1);
    EXPECT_EQ(reg.suspendHandler(77), 0);
    EXPECT_EQ(reg.resumeHandler(77), 0);
    EXPECT_EQ(waitBits(77), 0);
    EXPECT_EQ(suspendBits(77), 0);
}

TEST_F(Registration, PartialRemovalKeepsTheRestAndStillCallsHandleClose) {
    RecordingHandler a(&log);
    Pipe p;
    reg.registerHandler(p.readEnd(), &a, R | W);
    // Reset so that the flag checked after the removal can have been raised only by the removal
    // itself.
    reg.setHandleSetChanged(false);
    ASSERT_EQ(reg.removeHandler(p.readEnd(), W), 0);
    EXPECT_TRUE(reg.handleSetChanged());
    EXPECT_EQ(slotOf(p.readEnd()), 0);
    EXPECT_EQ(waitBits(p.readEnd()), 1);
    // The close upcall carries the mask that was removed, not what remains. It comes although the
    // handler stays registered for reading.
    EXPECT_EQ(log, (std::vector<Upcall>{{"close", p.readEnd(), W, nullptr}}));
    ASSERT_EQ(reg.removeHandler(p.readEnd(), R), 0);
    EXPECT_EQ(slotOf(p.readEnd()), -1);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(Registration, DontCallRemovesWithoutHandleClose) {
    RecordingHandler a(&log);
    Pipe p;
    reg.registerHandler(p.readEnd(), &a, R);
    // DONT_CALL travels in the mask next to the event bits: the read mask is removed and the slot
    // freed, but the handler gets no close upcall.
    ASSERT_EQ(reg.removeHandler(p.readEnd(), R | ACE_Event_Handler::DONT_CALL), 0);
    EXPECT_EQ(slotOf(p.readEnd()), -1);
    EXPECT_TRUE(log.empty());
}

TEST_F(Registration, SuspensionMovesMasksAsideAndNewMasksFollowThem) {
    RecordingHandler a(&log);
    Pipe p;
    reg.registerHandler(p.readEnd(), &a, R | X);
    reg.setHandleSetChanged(false);
    reg.suspendHandler(p.readEnd());
    // Suspending does not raise the changed flag, unlike the partial removal tested above.
    EXPECT_FALSE(reg.handleSetChanged());
    EXPECT_EQ(waitBits(p.readEnd()), 0);
    EXPECT_EQ(suspendBits(p.readEnd()), 5);
    // While a handle is suspended, new masks must not reach the wait set, or it would be waited on
    // again too early. The suspend set goes from 5 to 5 + 2 = 7.
    reg.registerHandler(p.readEnd(), &a, W); // goes to the suspend set
    EXPECT_EQ(waitBits(p.readEnd()), 0);
    EXPECT_EQ(suspendBits(p.readEnd()), 7);
    // The resume brings back everything gathered in the suspend set, including the mask added
    // during the suspension.
    reg.resumeHandler(p.readEnd());
    EXPECT_EQ(waitBits(p.readEnd()), 7);
    EXPECT_EQ(suspendBits(p.readEnd()), 0);
}

TEST_F(Registration, RemovalOfASuspendedHandleClearsBothSets) {
    RecordingHandler a(&log);
    Pipe p;
    reg.registerHandler(p.readEnd(), &a, R);
    reg.suspendHandler(p.readEnd());
    ASSERT_EQ(reg.removeHandler(p.readEnd(), R), 0);
    EXPECT_EQ(slotOf(p.readEnd()), -1);
    // A bit left behind here could be inherited by a later registration that receives the same
    // handle number.
    EXPECT_EQ(suspendBits(p.readEnd()), 0);
}

TEST_F(Registration, HandlerForNeedsEveryPartTheMaskSelects) {
    RecordingHandler a(&log);
    Pipe p;
    reg.registerHandler(p.readEnd(), &a, R);
    CSTReactorRegistration::HandlerPointerType handler;
    EXPECT_EQ(reg.handlerFor(p.readEnd(), R, handler), 0);
    EXPECT_EQ(handler.get(), &a);
    CSTReactorRegistration::HandlerPointerType none;
    // Read is registered but write is not, and one missing part is enough for the lookup to fail
    // and leave the handler pointer empty.
    EXPECT_EQ(reg.handlerFor(p.readEnd(), R | W, none), -1);
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(reg.handlerFor(p.writeEnd(), R, none), -1);
}

TEST_F(Registration, CloseRemovesEveryHandlerWithAllEvents) {
    RecordingHandler a(&log), b(&log);
    Pipe p, q;
    reg.registerHandler(p.readEnd(), &a, R);
    reg.registerHandler(q.readEnd(), &b, W | X);
    ASSERT_EQ(reg.close(), 0);
    // Each handler is closed with the full mask whatever it had registered for, and in slot order.
    EXPECT_EQ(log, (std::vector<Upcall>{
                       {"close", p.readEnd(), ACE_Event_Handler::ALL_EVENTS_MASK, nullptr},
                       {"close", q.readEnd(), ACE_Event_Handler::ALL_EVENTS_MASK, nullptr}}));
    EXPECT_EQ(reg.entriesInUse(), 0u);
    EXPECT_EQ(waitBits(p.readEnd()), 0);
    EXPECT_EQ(waitBits(q.readEnd()), 0);
}

TEST_F(Registration, HandleSetPointersOfUnknownTypeFail) {
    // These are the values just outside the valid range 0 to 2 on either side.
    for (int type : {-1, 3})
        expectFailure([&] { reg.createHandleSetPtr(type); }, "Failed to create reactor handle set.",
                      "Invalid descriptor set type.");
    EXPECT_EQ(reg.createHandleSetPtr(0).get(), reg.manager()->waitSet());
    EXPECT_EQ(reg.createHandleSetPtr(1).get(), reg.manager()->suspendSet());
    EXPECT_EQ(reg.createHandleSetPtr(2).get(), reg.manager()->readySet());
}

TEST_F(Registration, OwnsTheTimerHeapItMakesButNotOneItIsGiven) {
    auto own = reg.timerQueuePointer();
    ASSERT_TRUE(own.isValid());
    auto given = std::make_unique<ACE_Timer_Heap>();
    reg.setTimerQueue(given.get());
    EXPECT_EQ(reg.timerQueuePointer().get(), given.get());
    // A null pointer makes the policy go back to a queue of its own instead of leaving it with
    // none.
    reg.setTimerQueue(nullptr);
    // The given heap is still alive at this point, so a newly made one cannot have the same
    // address and the comparison means something.
    EXPECT_NE(reg.timerQueuePointer().get(), given.get());
    EXPECT_TRUE(reg.timerQueuePointer().isValid());
    given.reset(); // still ours to delete: the policy did not take it
}

TEST_F(Registration, CountsDueTimersWithoutExpiringThem) {
    RecordingHandler a(&log);
    auto queue = reg.timerQueuePointer();
    // Times are taken from the queue's own clock, so that what counts as due does not depend on a
    // second clock.
    const ACE_Time_Value now = queue->gettimeofday();
    queue->schedule(&a, nullptr, now - ACE_Time_Value(1));
    queue->schedule(&a, nullptr, now - ACE_Time_Value(0, 1000));
    queue->schedule(&a, nullptr, now + ACE_Time_Value(3600));
    // Two timers lie in the past, by one second and by one millisecond; the third is an hour ahead
    // and is not counted.
    EXPECT_EQ(reg.countDueTimers(), 2);
    // Counting again gives the same number, which shows that the first count removed nothing.
    EXPECT_EQ(reg.countDueTimers(), 2);
    EXPECT_TRUE(log.empty());
    // The handler is a local that is destroyed before the fixture's queue, so its timers must not
    // stay behind.
    queue->cancel(&a);
}

TEST_F(Registration, KeepsTheRequeuePositionAndAnswersUsesEventAssociations) {
    EXPECT_EQ(reg.requeuePosition(), -1);
    reg.requeuePosition(3);
    EXPECT_EQ(reg.requeuePosition(), 3);
    EXPECT_EQ(reg.usesEventAssociations(), 1);
}

TEST_F(Registration, AnyReadyCopiesTheReadySet) {
    reg.createHandleSetPtr(2)->applyMask(ACE_Reactor::ADD_MASK, R | W, 12);
    qel::CReactorHandleSet copy;
    // The result counts ready events, not handles: read and write on handle 12 make 2.
    EXPECT_EQ(reg.anyReady(copy), 2);
    EXPECT_EQ(copy.bits(12), 3);
    EXPECT_EQ(reg.createHandleSetPtr(2)->bits(12), 3); // not cleared
}

// The generic policy indexes its table by the handle itself.
using GenericRegistration = qel::CReactorRegistrationPolicy<
    ACE_Noop_Token, CSTReactorRegistration::HandlerPointerType,
    qel::CGeneralPtr<qel::CReactorHandleSet, qel::CSTNotOwnerPolicy>,
    CSTReactorRegistration::TimerQueuePointerType, CSTReactorRegistration::NotifyPointerType>;

TEST(GenericRegistration, IndexesByHandleAndRefusesEventBinding) {
    GenericRegistration reg(nullptr);
    ASSERT_EQ(reg.open(64, nullptr, nullptr), 0);
    // Unlike the poll table above, this one starts with no entry in use.
    EXPECT_EQ(reg.entriesInUse(), 0u);
    std::vector<Upcall> log;
    RecordingHandler a(&log);
    ASSERT_EQ(reg.registerHandler(9, &a, R), 0);
    // With the handle as index, entry 9 alone makes the highest used index plus one equal to 10.
    EXPECT_EQ(reg.entriesInUse(), 10u);
    EXPECT_EQ(reg.createHandleSetPtr(0)->bits(9), 1);
    errno = 0;
    // A table of 64 takes handles 0 to 63. Here 64 is an index out of range, so the error is
    // EINVAL and not the ENOMEM of a table without free slots.
    EXPECT_EQ(reg.registerHandler(64, &a, R), -1);
    EXPECT_EQ(errno, EINVAL);
    expectFailure([&] { reg.bind(&a, 3); }, "Invalid bind to reactor.", "Method is deprecated.");
    EXPECT_EQ(reg.removeHandler(9, R), 0);
    // Removing the only handler drops the count from 10 to 0 in one step, past all the unused
    // entries below it.
    EXPECT_EQ(reg.entriesInUse(), 0u);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(reg.usesEventAssociations(), 0);
}

} // namespace
