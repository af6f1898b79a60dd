// class_a/ace_ext/tests/CPollReactorHandleSetTest.cpp
#include "class_a/ace_ext/CPollReactorHandleSet.h"
#include "class_a/ace_ext/CPollReactorEventHandleSet.h"
#include "class_a/ace_ext/CPollReactorHandleSetMgr.h"
#include "class_a/ace_ext/tests/support/ReactorMasks.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <memory>

using qel::CPollReactorEventHandleSet;
using qel::CPollReactorHandleSet;
using qel::CPollReactorHandleSetMgr;
using qel::test::expectFailure;

namespace {

using namespace qel::test::masks;

// Checks that a poll-based handle set keeps two records in step: its read, write and exception
// parts, and a per-slot wait state that lives in a separate event handle set. Associating or
// dissociating a handle changes both, while the list handed to poll is built from the parts on a
// rebuild, and the reported results are written back into the parts. In the numbers below, bit 1
// stands for read, 2 for write and 4 for exception.
class PollHandleSet : public ::testing::Test {
protected:
    CPollReactorEventHandleSet events;
    // Takes the address of the member above, so that member has to stay declared first: it is then
    // built earlier and destroyed later than this set.
    CPollReactorHandleSet wait{&events};
};

TEST_F(PollHandleSet, AssociationCreatesTheSlotsWaitStateOnceAndAddsToTheSet) {
    EXPECT_EQ(wait.associate(30, R, 0), 30);
    // A second association of the same handle and slot adds its mask to the first one, giving bits
    // 1 + 2 = 3, and creates no second wait state.
    EXPECT_EQ(wait.associate(30, W, 0), 30);
    ASSERT_NE(events.atSlot(0), nullptr);
    EXPECT_EQ(events.atSlot(0)->mask(), R | W);
    EXPECT_EQ(events.handles().size(), 1u);
    EXPECT_EQ(wait.bits(30), 3);
    EXPECT_EQ(wait.userHandle(30), 30);
    EXPECT_EQ(wait.userHandle(31), ACE_INVALID_HANDLE);
}

TEST_F(PollHandleSet, AssociationBySlotMinusOneUsesTheKey) {
    wait.associate(40, R, 3);
    // Slot -1 makes the set look the slot up by handle: 40 is already in slot 3, so the exception
    // mask lands there and the bits become 1 + 4 = 5.
    wait.associate(40, X, -1);
    EXPECT_EQ(events.atSlot(3)->mask(), R | X);
    EXPECT_EQ(wait.bits(40), 5);
}

TEST_F(PollHandleSet, DissociationClearsSetAndWaitState) {
    wait.associate(8, R | W, 1);
    wait.dissociate(8, R, 1);
    EXPECT_EQ(wait.bits(8), 2);
    EXPECT_EQ(events.atSlot(1)->mask(), W);
    wait.dissociate(8, W, -1);
    EXPECT_EQ(wait.bits(8), 0);
    // The wait state outlives its last mask: it stays in the slot with mask 0 until it is deleted
    // explicitly.
    EXPECT_EQ(events.atSlot(1)->mask(), 0u);
    wait.dissociate(99, W, -1); // nothing registered under 99: nothing happens
}

TEST_F(PollHandleSet, WaitListFollowsThePartsAfterARebuildInSlotOrder) {
    wait.associate(50, R, 2);
    wait.associate(51, W, 0);
    wait.associate(52, X, 1);
    wait.associate(53, R, 3);

    CPollReactorHandleSet dispatch(&events);
    dispatch.copyFrom(wait);
    dispatch.getWaitObjects(1).clear(53); // as if it had been suspended since
    dispatch.getWaitObjects(2).set(50);   // and 50 had been given WRITE by mask_ops
    // The edits above touched the parts alone, so the rebuild is what carries them into the wait
    // list. 53 has no part left and drops out, which leaves three of the four handles.
    dispatch.rebuildAssociations();
    const auto list = dispatch.waitObjectList();
    ASSERT_EQ(list.size(), 3u);
    // Entries come in slot order 0, 1, 2, not in the order of association, hence 51, 52, 50.
    EXPECT_EQ(list[0].fd, 51);
    EXPECT_EQ(list[0].events, POLLOUT);
    EXPECT_EQ(list[1].fd, 52);
    EXPECT_EQ(list[1].events, POLLPRI);
    EXPECT_EQ(list[2].fd, 50);
    EXPECT_EQ(list[2].events, POLLIN | POLLOUT);
}

TEST_F(PollHandleSet, FillReadyRebuildsTheSetFromWhatTheWaitReported) {
    wait.associate(60, R | X, 0);
    wait.associate(61, W, 1);
    wait.associate(62, R, 2);
    CPollReactorHandleSet ready(&events);
    ready.copyFrom(wait);
    ready.rebuildAssociations();
    // Works on a copy, so that the test can fill in revents itself in place of a real poll call.
    std::vector<pollfd> waited = ready.waitObjectList();
    waited[0].revents = POLLIN | POLLERR; // 60: data and an error
    waited[1].revents = POLLOUT;          // 61
    waited[2].revents = 0;                // 62: nothing
    ready.fillReady(waited);
    // POLLIN gives the read bit 1 and POLLERR the exception bit 4, so 60 ends with 5.
    EXPECT_EQ(ready.bits(60), 5);
    EXPECT_EQ(ready.bits(61), 2);
    // The read bit copied from the wait set is gone, because a handle with no reported event keeps
    // none.
    EXPECT_EQ(ready.bits(62), 0);
    // The count is of set bits, not of handles: two for 60 and one for 61.
    EXPECT_EQ(ready.count(), 3u);
}

TEST_F(PollHandleSet, DeletingAbsentWaitStateFails) {
    wait.associate(70, R, 4);
    events._deleteEventHandle(4);
    EXPECT_EQ(events.atSlot(4), nullptr);
    const auto e = expectFailure([&] { events._deleteEventHandle(4); },
                                 "Failed to delete reactor event handle.", "No such handle.");
    EXPECT_EQ(e.module(), "ace_ext");
}

TEST(CPollReactorHandleSetMgr, MakesThreeEmptySetsSharingOneEventHandleSet) {
    CPollReactorHandleSetMgr manager;
    manager.createHandleSets();
    auto* wait = dynamic_cast<CPollReactorHandleSet*>(manager.waitSet());
    auto* ready = dynamic_cast<CPollReactorHandleSet*>(manager.readySet());
    auto* suspend = dynamic_cast<CPollReactorHandleSet*>(manager.suspendSet());
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(ready, nullptr);
    ASSERT_NE(suspend, nullptr);
    EXPECT_NE(wait, ready);
    EXPECT_NE(wait, suspend);
    wait->associate(5, R, 0);
    // The association was made through the wait set, yet the suspend set can map the handle, since
    // both use the same event handle set.
    EXPECT_EQ(suspend->userHandle(5), 5);
    // The caller owns the set returned here, whereas the three sets above stay with the manager.
    std::unique_ptr<CPollReactorHandleSet> fresh(manager.createHandleSet());
    EXPECT_EQ(fresh->count(), 0u);
    EXPECT_EQ(fresh->eventHandles(), manager.eventHandles());
}

} // namespace
