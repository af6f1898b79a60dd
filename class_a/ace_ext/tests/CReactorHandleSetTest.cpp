// class_a/ace_ext/tests/CReactorHandleSetTest.cpp
#include "class_a/ace_ext/CReactorHandleSet.h"
#include "class_a/ace_ext/tests/support/ReactorMasks.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <ace/Reactor.h>
#include <gtest/gtest.h>

using qel::CReactorHandleSet;
using qel::test::expectFailure;

namespace {

using namespace qel::test::masks;

// Checks the plain handle set, which keeps read, write and exception handles in three parts and
// shows a handle's state as the bits 1, 2 and 4. Masks are turned into parts by adding, setting,
// clearing or merely querying, and tables of cases pin down that mapping. This helper sets the
// parts directly, so that a starting state does not depend on the mask code under test. It only
// adds bits and never clears one.
void give(CReactorHandleSet& set, int handle, int bits) {
    if (bits & 1)
        set.getWaitObjects(1).set(handle);
    if (bits & 2)
        set.getWaitObjects(2).set(handle);
    if (bits & 4)
        set.getWaitObjects(4).set(handle);
}

// One step of the mask logic: the bits a handle starts with, the operation and mask applied, and
// the bits it must end with.
struct MaskCase {
    int before;
    int op;
    ACE_Reactor_Mask mask;
    int after;
};

// Accept counts as read, and connect selects all three parts. Adding keeps the old bits, so 2 with
// read becomes 3, while setting replaces them, so 3 with write becomes 2. Clearing accept and
// write from 7 leaves 4. Masks for timers, signals and DONT_CALL select no part, and a query
// leaves 5 as it is whatever its mask.
const MaskCase kMasks[] = {
    {0, ACE_Reactor::ADD_MASK, R, 1},
    {0, ACE_Reactor::ADD_MASK, A, 1},
    {0, ACE_Reactor::ADD_MASK, W, 2},
    {0, ACE_Reactor::ADD_MASK, X, 4},
    {0, ACE_Reactor::ADD_MASK, C, 7},
    {2, ACE_Reactor::ADD_MASK, R, 3},
    {1, ACE_Reactor::ADD_MASK, ACE_Event_Handler::ALL_EVENTS_MASK, 7},
    {0, ACE_Reactor::ADD_MASK,
     ACE_Event_Handler::TIMER_MASK | ACE_Event_Handler::SIGNAL_MASK | ACE_Event_Handler::DONT_CALL,
     0},
    {3, ACE_Reactor::SET_MASK, W, 2},
    {6, ACE_Reactor::SET_MASK, R | X, 5},
    {7, ACE_Reactor::SET_MASK, ACE_Event_Handler::NULL_MASK, 0},
    {0, ACE_Reactor::SET_MASK, C, 7},
    {7, ACE_Reactor::CLR_MASK, R, 6},
    {7, ACE_Reactor::CLR_MASK, A | W, 4},
    {7, ACE_Reactor::CLR_MASK, C, 0},
    {0, ACE_Reactor::CLR_MASK, R, 0},
    {5, ACE_Reactor::GET_MASK, W, 5},
};

TEST(CReactorHandleSetApplyMask, ChangesThePartsTheMaskSelectsAndReturnsTheOldBits) {
    for (const auto& c : kMasks) {
        CReactorHandleSet set;
        give(set, 9, c.before);
        give(set, 10, 7); // a neighbour that must stay as it is
        // The return value is the state before the change, which lets a caller restore it later.
        EXPECT_EQ(set.applyMask(c.op, c.mask, 9), c.before)
            << "before " << c.before << " op " << c.op << " mask " << c.mask;
        EXPECT_EQ(set.bits(9), c.after)
            << "before " << c.before << " op " << c.op << " mask " << c.mask;
        EXPECT_EQ(set.bits(10), 7);
    }
}

TEST(CReactorHandleSetApplyMask, RefusesUnknownOperationsWithoutChangingAnything) {
    // The values lie outside the known operations. The bits are checked afterwards because a
    // refusal must not leave a half-applied mask.
    for (int op : {0, 5, -1}) {
        CReactorHandleSet set;
        give(set, 4, 5);
        expectFailure([&] { set.applyMask(op, R | W, 4); }, "Failed to apply reactor mask.",
                      "Invalid mask.");
        EXPECT_EQ(set.bits(4), 5) << op;
    }
}

TEST(CReactorHandleSetApplyMask, FailureNamesTheModuleAndMethod) {
    CReactorHandleSet set;
    const auto e = expectFailure([&] { set.applyMask(9, R, 1); }, "Failed to apply reactor mask.",
                                 "Invalid mask.");
    EXPECT_EQ(e.module(), "ace_ext");
    EXPECT_EQ(e.method(), "CReactorHandleSet::applyMask");
    EXPECT_EQ(e.severity(), 4);
    EXPECT_EQ(e.errorCode(), 0);
}

TEST(CReactorHandleSet, GivesThePartOfEachTypeAndRefusesOthers) {
    CReactorHandleSet set;
    set.getWaitObjects(CReactorHandleSet::ReadPart).set(1);
    set.getWaitObjects(CReactorHandleSet::WritePart).set(2);
    set.getWaitObjects(CReactorHandleSet::ExceptionPart).set(3);
    EXPECT_EQ(set.bits(1), 1);
    EXPECT_EQ(set.bits(2), 2);
    EXPECT_EQ(set.bits(3), 4);
    // A part is chosen by exactly one bit, so 3, which would combine read and write, is refused
    // just like 0 and 8.
    for (int type : {0, 3, 8})
        expectFailure([&] { set.getWaitObjects(type); }, "Failed to get reactor wait objects.",
                      "Invalid mask.");
}

// A mask and whether the handle must be found in every part that it selects.
struct SelectCase {
    ACE_Reactor_Mask mask;
    bool every;
};

TEST(CReactorHandleSet, TestsMembershipForEveryPartAMaskSelects) {
    // The handle is in the read and exception parts but not in write, so a mask that includes
    // write fails. An empty mask demands nothing and passes. Connect passes too: this test does
    // not require the write part for it, although applying the same mask changes all three.
    const SelectCase cases[] = {
        {R, true},      {A, true},
        {X, true},      {R | X, true},
        {W, false},     {R | W, false},
        {0, true},      {C, true},
        {A | W, false}, {ACE_Event_Handler::ALL_EVENTS_MASK, false},
    };
    CReactorHandleSet set;
    give(set, 6, 5); // read and exception
    for (const auto& c : cases)
        EXPECT_EQ(set.isSetForMask(6, c.mask), c.every) << "mask " << c.mask;
    EXPECT_TRUE(set.isSet(6));
    EXPECT_TRUE(set.isSetForBits(6, 4));
    // Testing by bits asks for any match, unlike the test by mask: 3 shares the read bit with 5,
    // so it passes although write is missing.
    EXPECT_TRUE(set.isSetForBits(6, 3));
    EXPECT_FALSE(set.isSetForBits(6, 2));
    EXPECT_FALSE(set.isSet(7));
}

TEST(CReactorHandleSet, MovesAHandlesBitsBetweenSets) {
    CReactorHandleSet wait, suspend;
    give(wait, 8, 5);
    give(wait, 9, 3);
    give(suspend, 8, 2);
    // The target keeps what it already had: 2 joined with 5 gives 7. The source loses its bits for
    // handle 8 alone, and handle 9 stays untouched.
    suspend.moveBits(8, wait);
    EXPECT_EQ(suspend.bits(8), 7);
    EXPECT_EQ(wait.bits(8), 0);
    EXPECT_EQ(wait.bits(9), 3);
    wait.moveBits(8, suspend);
    EXPECT_EQ(wait.bits(8), 7);
    EXPECT_EQ(suspend.bits(8), 0);
}

TEST(CReactorHandleSet, CountsCopiesAndClearsAllThreeParts) {
    CReactorHandleSet set, copy;
    give(set, 3, 7);
    // A handle this high lies beyond the usual 1024 limit of a select fd_set, so the parts have to
    // hold larger numbers.
    give(set, 2000, 1);
    // Three bits for handle 3 and one for handle 2000.
    EXPECT_EQ(set.count(), 4u);
    EXPECT_EQ(set.maxHandle(), 2000);
    copy.copyFrom(set);
    EXPECT_EQ(copy.bits(3), 7);
    EXPECT_EQ(copy.bits(2000), 1);
    EXPECT_EQ(copy.count(), 4u);
    set.clear();
    EXPECT_EQ(set.count(), 0u);
    // An empty set reports -1, since 0 is itself a possible handle.
    EXPECT_EQ(set.maxHandle(), -1);
    // Clearing the source must not reach the copy, which therefore cannot share its storage.
    EXPECT_EQ(copy.count(), 4u);
}

TEST(CReactorHandleSet, PlainSetsHaveNoWaitStateAndMapHandlesToThemselves) {
    CReactorHandleSet set;
    give(set, 5, 7);
    EXPECT_TRUE(set.waitObjectList().empty());
    EXPECT_EQ(set.userHandle(5), 5);
    EXPECT_EQ(set.keyOf(12), 12);
    set.rebuildAssociations();
    // On a plain set both calls do nothing, so even an empty result list leaves the bits in place.
    // A poll set, by contrast, takes its ready bits from that list.
    set.fillReady({});
    EXPECT_EQ(set.bits(5), 7);
}

} // namespace
