// class_a/oodb_persistence/tests/CPrstLinkUserClassPtrTest.cpp
#include "class_a/oodb_persistence/CPrstLinkUserClassPtr.h"

#include "class_a/oodb_persistence/tests/PrstPtrTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qel::CPrstID;
using namespace qel::test;

using Link = qel::CPrstLinkUserClassPtr<PrstTestRecord, TestSession>;
using Ptr = Link::Owning;

CPrstID idOf(int32_t pk) { return qel::test::prstTestId(pk); }

using LinkPtrTest = qel::test::PrstPtrTest;

TEST_F(LinkPtrTest, TheNonOwningEndNeverDeletesItsObject) {
    const Ptr owner(&session, new PrstTestRecord(7, 70));
    // Held on the heap so that this link can be destroyed below while its copy lives on.
    auto link = std::make_unique<Link>(&session, owner, false);
    EXPECT_EQ(link->get(), owner.get());
    EXPECT_EQ((*link)->oid(), 70);
    EXPECT_EQ(link->owningEnd().get(), nullptr);
    // The third argument false selects the non-owning end. The share that came in with the
    // argument is released, so the count stays at the owner's 1.
    EXPECT_EQ(owner.get()->references(), 1) << "the argument's share is given back";
    const auto copy = std::make_unique<Link>(*link);
    link.reset();
    EXPECT_EQ(copy->get(), owner.get());
    // Neither making the copy nor destroying the first link moved the count, so a view can go at
    // any time without touching the object.
    EXPECT_EQ(owner.get()->references(), 1);
    EXPECT_EQ(alive(), 1);
}

TEST_F(LinkPtrTest, TheOwningEndSharesOwnership) {
    {
        // The temporary pointer ends with this statement, which leaves the link as the only owner;
        // the copy below brings the count to 2.
        const Link link(&session, Ptr(&session, new PrstTestRecord(8, 80)), true);
        const Link copy(link);
        EXPECT_EQ(copy->oid(), 80);
        EXPECT_EQ(link.get()->references(), 2);
        EXPECT_EQ(link.notOwningEnd().get(), nullptr);
        EXPECT_EQ(alive(), 1);
    }
    EXPECT_EQ(alive(), 0) << "the last owning end deleted the object";
}

TEST_F(LinkPtrTest, OperationsReachOnlyTheSelectedEnd) {
    for (const bool own : {false, true}) {
        // Key -1 stands for a record that is not stored, so the setters can be tried on either end
        // without loading anything.
        Link link(&session, Ptr(&session, idOf(-1), false), own);
        link.setKey(12);
        link.setIdName("Other");
        link.setMultiLevel(true);
        link.setLoadFlag(false);
        EXPECT_EQ(link.id().simpleID().pk(), 12) << own;
        EXPECT_EQ(link.id().name(), "Other");
        EXPECT_FALSE(link.loadFlag());
        // Picks the end that was not selected, to show that the setters left its key, name and
        // load flag as they were.
        const auto& other = own ? link.notOwningEnd().id() : link.owningEnd().id();
        EXPECT_EQ(other.simpleID().pk(), -1) << own;
        EXPECT_NE(other.name(), "Other");
        EXPECT_TRUE(own ? link.notOwningEnd().loadFlag() : link.owningEnd().loadFlag());
        EXPECT_TRUE(link._tryLoad()) << "a transient end counts as loaded";
    }
    EXPECT_EQ(prototype->creates, 0);
}

TEST_F(LinkPtrTest, TheOwningEndLoadsLazilyTheNonOwningEndRefuses) {
    // Making the link loads nothing. The first dereference creates the record for key 3, and the
    // counter goes from 0 to 1.
    Link owning(&session, Ptr(&session, idOf(3), false), true);
    EXPECT_EQ(prototype->creates, 0);
    EXPECT_EQ(owning->oid(), 30);
    EXPECT_EQ(prototype->creates, 1);

    Link view(&session, Ptr(&session, idOf(5), false), false);
    // A record loaded through a view would have no owner, so the view refuses, and the counter
    // stays at 1.
    expectFailure([&] { *view; }, "Cannot dereference persistent object of type 'test_record'.",
                  "No such object.");
    EXPECT_FALSE(view._tryLoad());
    EXPECT_EQ(prototype->creates, 1);
}

TEST_F(LinkPtrTest, SetOwningMovesTheEndAndNeverLeavesAnEndOnAFreedObject) {
    // A second owner is needed for the first half: with it the object outlives the link's change
    // from owner to view, and the view may go on pointing at it.
    const Ptr keeper(&session, new PrstTestRecord(9, 90));
    Link link(&session, keeper, false);
    // The link adds its share to the keeper's, 1 + 1 = 2, and empties its view, so just one end
    // holds the object at a time.
    link.setOwning(true);
    EXPECT_TRUE(link.owns());
    EXPECT_EQ(link.owningEnd().get(), keeper.get());
    EXPECT_EQ(link.notOwningEnd().get(), nullptr);
    EXPECT_EQ(keeper.get()->references(), 2);
    link.setOwning(true);
    EXPECT_EQ(keeper.get()->references(), 2) << "the same flag changes nothing";
    link.setOwning(false);
    EXPECT_EQ(link.get(), keeper.get()) << "others keep the object: the view holds it";
    EXPECT_EQ(keeper.get()->references(), 1);

    Link sole(&session, Ptr(&session, new PrstTestRecord(4, 40)), true);
    EXPECT_EQ(alive(), 2);
    // Here the link has the only share, so giving up ownership deletes the object. The view must
    // become null, or it would point at freed memory.
    sole.setOwning(false);
    EXPECT_EQ(alive(), 1) << "the only share went, and the object with it";
    EXPECT_EQ(sole.get(), nullptr);
    EXPECT_EQ(sole.id().simpleID().pk(), 4) << "the id stays";
    // Built from the remaining id, so the copy knows key 4 but holds no object yet.
    const Ptr copy = sole.owningCopy();
    EXPECT_EQ(copy.id().simpleID().pk(), 4);
    EXPECT_EQ(copy.get(), nullptr) << "loaded only on use";
}

} // namespace
