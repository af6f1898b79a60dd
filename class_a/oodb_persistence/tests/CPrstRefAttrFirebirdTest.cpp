// class_a/oodb_persistence/tests/CPrstRefAttrFirebirdTest.cpp
// A first-class record's owned reference on the host's Firebird plug-in: the referenced record
// is committed, loaded, refreshed, rolled back and removed with its owner, checked with isql.
#include "class_a/oodb_persistence/CPrstRefAttr.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/tests/ObjectFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

using Held = std::unique_ptr<TestHolder>;
using Rows = std::vector<std::string>;

// The tests store a holder together with its part and then work from the keys. Closing the set-ups
// in between makes the next load start from the stored rows and not from objects left in memory.
class CPrstRefAttrFirebirdTest : public ObjectFirebirdTest {
protected:
    /// A committed holder with its part; the holder's and the part's keys.
    std::pair<int32_t, int32_t> storedHolder(const std::string& name, const std::string& label) {
        Held holder(holders().createNew(nullptr));
        holder->name.value(name);
        holder->part->label.value(label);
        holder->commit(kPrstArgument, kPrstDBMode);
        // The keys are read after the commit, which is what stores both records; the reference's
        // value is the key of its part.
        return {holder->id().simpleID().pk(), holder->part.value()};
    }
    std::string count(const char* table) {
        const Rows r = rows(std::string("SELECT COUNT(*) AS N FROM ") + table);
        // A query that returns no line gives an empty text, which equals none of the expected "N="
        // texts, so it fails the comparison instead of reading from an empty vector.
        return r.empty() ? std::string() : r.front();
    }
};

TEST_F(CPrstRefAttrFirebirdTest, ANewOwnerCommitsItsNewPartAndStoresItsKeyAndClass) {
    const auto [holder, part] = storedHolder("holder", "left");
    EXPECT_GE(part, 500) << "the part's own sequence";
    // The join finds the label only if PART_REF really holds the key of the part stored in the
    // same commit. The class column carries the part's name in its id form.
    EXPECT_EQ(rows("SELECT H.NAME, H.PART_REF, H.PART_REF_CL, P.LABEL FROM prst_owner H "
                   "JOIN prst_part P ON P.PK = H.PART_REF WHERE H.PK = " +
                   std::to_string(holder)),
              (Rows{"NAME=holder", "PART_REF=" + std::to_string(part),
                    "PART_REF_CL=TestPart[simple]", "LABEL=left"}));
}

TEST_F(CPrstRefAttrFirebirdTest, AStoredOwnerLoadsItsPartOnFirstUseOnly) {
    const auto [holder, part] = storedHolder("holder", "left");
    closeSetUps();
    // Taken after the set-ups are closed, so that parts released while storing do not count.
    const int released = TestPart::releasedParts();
    {
        // Selected objects start in instance mode 0, whose post-construction does not cascade.
        Held loaded(holders().selectByKey(holder, kPrstDBMode));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->instanceMode(), 0);
        EXPECT_TRUE(loaded->part.cascade());
        EXPECT_EQ(loaded->part.value(), part);
        EXPECT_EQ(loaded->part.pointer().id().simpleID().pk(), part);
        EXPECT_FALSE(loaded->part.pointer().isLoaded()) << "nothing loaded for bookkeeping";
        EXPECT_EQ(loaded->part.operator->().get(), nullptr) << "a copy that has not been dereferenced";
        // The arrow gives a copy of the pointer. Its first dereference loads the part, hence the
        // second star to reach the object.
        EXPECT_EQ((*loaded->part.operator->())->label.value(), "left");
        // The copy that did the loading has already gone and no part was released with it, so the
        // reference itself holds the loaded part.
        EXPECT_EQ(TestPart::releasedParts(), released);
    }
    EXPECT_EQ(TestPart::releasedParts(), released + 1) << "the reference let its part go";
    // Loaded with its cascade flag in effect, the owner refreshes its part, so loads it.
    holders().setInstanceMode(1);
    Held cascading(holders().load(holder));
    EXPECT_TRUE(cascading->part.pointer().isLoaded());
}

TEST_F(CPrstRefAttrFirebirdTest, RefreshAndRollbackReachTheOwnedPartOnlyWhenCascading) {
    const auto [holder, part] = storedHolder("holder", "left");
    closeSetUps();
    // The order of the passes matters: the first one leaves "right" in the table, so the second
    // starts from "right" and not from "left".
    for (const bool cascade : {true, false}) {
        SCOPED_TRACE(cascade);
        // Built directly instead of through the factory, because the cascade flag has to be passed
        // in. The post-construction step must then be called by hand before the part is used.
        Held mine(new TestHolder(&setUp().context,
                                 CPrstID("TestHolder", 0, CPrstSimpleID(objectOwnerTable(), holder)),
                                 true, cascade));
        mine->_postConstruction(0);
        // Refers to the part held by the reference, so refresh and rollback must change this same
        // object in place for the checks below to see it.
        TestPart& myPart = *(*mine->part.operator->());
        ASSERT_EQ(myPart.label.value(), cascade ? "left" : "right");
        {
            // A second set-up on the same master plays another user, whose commit the first holder
            // learns of only by reading again.
            ObjectSetUp other(&_master);
            Held theirs(other.holders->load(holder));
            (*theirs->part.operator->())->label.value("right");
            theirs->part.markForCommit();
            theirs->commit(kPrstArgument, kPrstDBMode);
        }
        mine->refresh(kPrstArgument, kPrstDBMode);
        EXPECT_EQ(myPart.label.value(), "right") << "read again only with the owner when cascading";
        myPart.label.value("changed");
        mine->rollback(kPrstArgument, kPrstDBMode);
        // Cascading, the rollback reaches the part and brings back "right". Without it the unsaved
        // "changed" stays in memory, as the part is left alone.
        EXPECT_EQ(myPart.label.value(), cascade ? "right" : "changed");
        // The holder goes before the set-up whose context it was built with.
        mine.reset();
        closeSetUps();
    }
}

TEST_F(CPrstRefAttrFirebirdTest, RemovingTheOwnerRemovesItsOwnedPartOnCommit) {
    const auto [holder, part] = storedHolder("holder", "left");
    const int32_t other = storedHolder("other", "right").first;
    closeSetUps();
    Held loaded(holders().selectByKey(holder, kPrstDBMode));
    // Nothing is loaded at this point, so remove() has to fetch the part itself in order to mark
    // it as deleted.
    EXPECT_FALSE(loaded->part.holdsObject());
    loaded->remove();
    EXPECT_TRUE(loaded->isDeleted());
    EXPECT_TRUE(loaded->part.holdsObject()) << "loaded to be removed";
    EXPECT_TRUE(loaded->part.pointer().get()->isDeleted());
    // Until this commit the two records are only marked as deleted.
    loaded->commit(kPrstArgument, kPrstDBMode);
    loaded.reset();
    EXPECT_EQ(count("prst_owner"), "N=1");
    EXPECT_EQ(rows("SELECT LABEL FROM prst_part"), (Rows{"LABEL=right"}));
    // A reference that no longer owns its part leaves it.
    Held unowned(holders().load(other));
    // Giving up ownership before the removal cuts the part off from it: the owner's row goes,
    // while the part's row is still there afterwards.
    unowned->part.setOwned(false);
    unowned->remove();
    unowned->commit(kPrstArgument, kPrstDBMode);
    unowned.reset();
    EXPECT_EQ(count("prst_owner"), "N=0");
    EXPECT_EQ(rows("SELECT LABEL FROM prst_part"), (Rows{"LABEL=right"}));
}

TEST_F(CPrstRefAttrFirebirdTest, APartRemovedOnItsOwnIsWrittenAfterItsOwner) {
    const auto [holder, part] = storedHolder("holder", "left");
    closeSetUps();
    Held loaded(holders().load(holder));
    TestPart& myPart = *(*loaded->part.operator->());
    myPart.remove();
    // The part was removed directly and not through its owner, so the reference is told that it
    // has something to write; the commit below clears that mark.
    loaded->part.markForCommit();
    // Gives the owner a change of its own, so that one commit writes both the owner's row and the
    // part's deletion.
    loaded->name.value("alone");
    loaded->commit(kPrstArgument, kPrstDBMode);
    EXPECT_FALSE(loaded->part.commitPending()) << "the post-commit hook wrote it";
    loaded.reset();
    EXPECT_EQ(count("prst_part"), "N=0");
    EXPECT_EQ(rows("SELECT NAME FROM prst_owner"), (Rows{"NAME=alone"}));
}

TEST_F(CPrstRefAttrFirebirdTest, AStoredPartIsCommittedWithoutCascadeOnlyOnceMarked) {
    const auto [holder, part] = storedHolder("holder", "left");
    closeSetUps();
    Held mine(new TestHolder(&setUp().context,
                             CPrstID("TestHolder", 0, CPrstSimpleID(objectOwnerTable(), holder)), true,
                             false));
    mine->_postConstruction(0);
    TestPart& myPart = *(*mine->part.operator->());
    // Releases the holder before reading the table, so it can be called once only, at the end. The
    // reference myPart points into that holder and must not be used afterwards.
    const auto label = [&] {
        mine.reset();
        return rows("SELECT LABEL FROM prst_part");
    };
    myPart.label.value("unmarked");
    // Without cascade and without a mark this commit skips the part, and "unmarked" stays in
    // memory.
    mine->commit(kPrstArgument, kPrstDBMode);
    // Marked while the owner commits internally: nothing yet, the mark stays.
    myPart.label.value("marked");
    mine->part.markForCommit();
    // An internal commit neither writes the part nor uses up the mark, so the ordinary commit
    // after it still finds the mark and stores "marked".
    mine->commitInternal();
    EXPECT_FALSE(mine->isInternal());
    mine->commit(kPrstArgument, kPrstDBMode);
    myPart.label.value("once");
    // The mark was used up by the commit before, so "once" is not written and the table keeps
    // "marked".
    mine->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(label(), (Rows{"LABEL=marked"}));
}

TEST_F(CPrstRefAttrFirebirdTest, AssignmentsSetTheKeyFromWhatThePointerHolds) {
    const auto [holder, part] = storedHolder("holder", "left");
    closeSetUps();
    Held mine(holders().load(holder));
    ASSERT_EQ(mine->part.value(), part);
    // A pointer that names a stored record but holds no object leaves the key as it is.
    TestHolder::Part::Pointer named(mine->dbSession(),
                                    CPrstID("TestPart", 0, CPrstSimpleID(objectPartTable(), part + 1)),
                                    false);
    // The pointer names key part + 1 but holds no object. The assignment takes the key from a held
    // object, so the old key remains.
    mine->part = named;
    EXPECT_EQ(mine->part.value(), part);
    // The cast selects the assignment from a raw part pointer. Null clears the reference: its key
    // becomes -1, and no commit is pending since there is no part to write.
    mine->part = static_cast<TestPart*>(nullptr);
    EXPECT_EQ(mine->part.value(), -1);
    EXPECT_FALSE(mine->part.commitPending());
}

TEST_F(CPrstRefAttrFirebirdTest, AReferenceToAnotherTableIsRefused) {
    // The last argument names the owner's table where the part's table is expected. Building the
    // holder passes; the mismatch is reported when _postConstruction() runs.
    Held wrong(new TestHolder(&setUp().context,
                              CPrstID("TestHolder", 0, CPrstSimpleID(objectOwnerTable(), -1)), true,
                              true, TestHolder::partID(objectOwnerTable())));
    const auto e = expectFailure<CPrstException<14>>(
        [&] { wrong->_postConstruction(1); }, "Cannot update from foreign key.",
        "Input id prototype 'prst_owner' does not match foreign key prototype 'prst_part'.");
    EXPECT_EQ(e.method(), "CPrstRefAttr<SRC_CLASS,REF_CLASS,SRC_TYPE,DEST_PTR>::CPrstRefAttr");
    wrong.reset();
    // The refused holder has left no row behind.
    EXPECT_EQ(count("prst_owner"), "N=0");
}

TEST_F(CPrstRefAttrFirebirdTest, AReferenceByIdentityHandsItsPointerTheStrategy) {
    const auto [holder, part] = storedHolder("holder", "left");
    closeSetUps();
    Owned owner(owners().load(holder));
    // Not deleted here: the reference passes it on to its pointer, whose policy takes ownership.
    auto* strategy = new CSecurityStrategy<TestPart>(CUserAccessToken(), false, objectPartTable());
    // Declared after the owner it is attached to, so it is destroyed before that owner.
    CPrstRefAttr<TestOwner, TestPart> ref("PART_REF", objectOwnerTable(), TestHolder::partID(),
                                          owner.get(), true, strategy);
    EXPECT_EQ(ref.pointer().strategy(), strategy) << "the pointer's policy owns it";
    EXPECT_TRUE(ref.pointer().loadFlag());
    // The stored row names a part, but a reference built from an identity without a key does not
    // take it over by itself.
    EXPECT_EQ(ref.value(), -1);
}

} // namespace
