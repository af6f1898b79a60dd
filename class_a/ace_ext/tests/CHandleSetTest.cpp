// class_a/ace_ext/tests/CHandleSetTest.cpp
#include "class_a/ace_ext/CHandleSet.h"

#include <ace/Handle_Set.h>
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <vector>

using qel::CHandleSet;

namespace {

// Collects the set through next(), where -1 both starts the walk and marks its end. The result
// keeps the order of the walk, so comparisons with it check order as well as content.
std::vector<int> members(const CHandleSet& s) {
    std::vector<int> out;
    for (int h = s.next(-1); h != -1; h = s.next(h))
        out.push_back(h);
    return out;
}

TEST(CHandleSet, HoldsDescriptorsFarAboveTheSelectLimit) {
    // Listed in ascending order because members() is compared with it directly. The values lie on
    // both sides of 64 and 1024 and reach far beyond them.
    const std::vector<int> handles = {0, 63, 64, 1023, 1024, 1025, 4095, 65536, 1000000};
    CHandleSet s;
    for (int h : handles)
        EXPECT_TRUE(s.set(h)) << h;
    EXPECT_EQ(s.count(), handles.size());
    EXPECT_EQ(s.maxHandle(), 1000000);
    EXPECT_EQ(members(s), handles);
    for (int h : handles)
        EXPECT_TRUE(s.isSet(h)) << h;
    // Neighbours of members, plus handles above the highest one: asking about those must answer
    // false.
    for (int h : {1, 62, 65, 1022, 1026, 65535, 999999, 1000001, INT_MAX})
        EXPECT_FALSE(s.isSet(h)) << h;
}

TEST(CHandleSet, RefusesNegativeHandlesAndCountsEachMemberOnce) {
    CHandleSet s;
    EXPECT_FALSE(s.set(-1));
    EXPECT_FALSE(s.set(INT_MIN));
    EXPECT_FALSE(s.isSet(-1));
    s.clear(-5); // harmless
    EXPECT_EQ(s.count(), 0u);
    EXPECT_EQ(s.maxHandle(), -1);
    EXPECT_EQ(s.next(-1), -1);

    s.set(7);
    s.set(7);
    EXPECT_EQ(s.count(), 1u);
    // The second clear must not lower the count again, or it would no longer be 0 below.
    s.clear(7);
    s.clear(7);
    s.clear(100000); // beyond the storage
    EXPECT_EQ(s.count(), 0u);
    EXPECT_EQ(s.maxHandle(), -1);
}

TEST(CHandleSet, MaxHandleFollowsRemovalOfTheHighestMember) {
    CHandleSet s;
    s.set(3);
    s.set(2000);
    // Added after 2000, so the maximum cannot simply be the latest handle set.
    s.set(130);
    EXPECT_EQ(s.maxHandle(), 2000);
    // Removing the highest member means finding the next lower one across a wide gap: 2000, then
    // 130, then 3.
    s.clear(2000);
    EXPECT_EQ(s.maxHandle(), 130);
    s.clear(130);
    EXPECT_EQ(s.maxHandle(), 3);
    s.reset();
    EXPECT_EQ(s.count(), 0u);
    EXPECT_EQ(s.maxHandle(), -1);
    EXPECT_FALSE(s.isSet(3));
}

TEST(CHandleSet, WalkSurvivesClearingTheCurrentMember) {
    CHandleSet s;
    for (int h : {5, 6, 70, 71, 3000})
        s.set(h);
    std::vector<int> seen;
    // next(h) is called after h was cleared, so it has to go on from the position of h without h
    // being a member.
    for (int h = s.next(-1); h != -1; h = s.next(h)) {
        seen.push_back(h);
        s.clear(h);
    }
    EXPECT_EQ(seen, (std::vector<int>{5, 6, 70, 71, 3000}));
    EXPECT_EQ(s.count(), 0u);
    // No handle lies above INT_MAX, so the walk must end here without stepping past the int range.
    EXPECT_EQ(s.next(INT_MAX), -1);
}

TEST(CHandleSet, EqualityIgnoresStorageLeftByRemovedMembers) {
    CHandleSet a, b;
    a.set(10);
    b.set(10);
    b.set(5000);
    EXPECT_FALSE(a == b);
    // Both sets now hold just 10. Equality is tried in both directions because either side may be
    // the one that once held more.
    b.clear(5000);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(b == a);
    CHandleSet c = b;
    EXPECT_TRUE(c == a);
    c.set(11);
    EXPECT_FALSE(c == a);
}

// ACE's own fd set is the oracle below its 1,024-descriptor limit.
TEST(CHandleSet, AgreesWithAcesHandleSetOnRandomOperations) {
    // A fixed seed, so a failure comes back at the same step with the same standard library.
    std::mt19937 random(20240531);
    std::uniform_int_distribution<int> handle(0, 1023);
    std::uniform_int_distribution<int> op(0, 2);
    CHandleSet ours;
    ACE_Handle_Set theirs;
    std::set<int> model;
    for (int i = 0; i < 5000; ++i) {
        const int h = handle(random);
        // Two of the three operations add and one removes, so the set fills up but still sees many
        // removals, including of handles it does not hold.
        switch (op(random)) {
        case 0:
        case 1:
            ours.set(h);
            theirs.set_bit(h);
            model.insert(h);
            break;
        default:
            ours.clear(h);
            theirs.clr_bit(h);
            model.erase(h);
        }
        ASSERT_EQ(ours.count(), static_cast<size_t>(theirs.num_set())) << "step " << i;
        // The model decides when the set is empty, where -1 is expected; ACE's maximum is
        // consulted only when there is a member.
        ASSERT_EQ(ours.maxHandle(), model.empty() ? -1 : static_cast<int>(theirs.max_set()))
            << "step " << i;
    }
    // The iterator ends with ACE_INVALID_HANDLE. Comparing the two lists checks the members
    // themselves, which equal counts and maxima alone would not prove.
    std::vector<int> aceOrder;
    ACE_Handle_Set_Iterator it(theirs);
    for (ACE_HANDLE h; (h = it()) != ACE_INVALID_HANDLE;)
        aceOrder.push_back(h);
    EXPECT_EQ(members(ours), aceOrder);
}

} // namespace
