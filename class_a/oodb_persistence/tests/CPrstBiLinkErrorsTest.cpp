// class_a/oodb_persistence/tests/CPrstBiLinkErrorsTest.cpp
// What the bidirectional links refuse, with their texts, their keys' order, the rows' side
// state and the owner removal, on the host's Firebird plug-in.
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstBiLinkKey.h"
#include "class_a/oodb_persistence/CPrstBiLinkRemoveMode.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/oodb_persistence/tests/LinkFirebirdSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// Each case is checked through <, > and ==, so the three operators cannot drift apart: two keys
// must be equal exactly when neither is less than the other.
TEST(CPrstBiLinkKey, OrdersByIndexThenSequenceUnsigned) {
    struct Case {
        CPrstBiLinkKey a;
        CPrstBiLinkKey b;
        bool less;
    };
    // The first case shows that the index decides alone, even against the greatest sequence. The
    // second and third fail if the index is compared as signed, since 4294967295 would then read
    // as -1 and sort before 0.
    const Case cases[] = {
        {{1, 4294967295u}, {2, 0}, true},
        {{4294967295u, 0}, {0, 5}, false},
        {{0, 5}, {4294967295u, 0}, true},
        {{3, 7}, {3, 9}, true},
        {{3, 9}, {3, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.index) + "," + std::to_string(c.a.sequence));
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.b > c.a, c.less);
        EXPECT_EQ(c.a == c.b, !c.less && !(c.b < c.a));
    }
    // A default key carries the greatest 32-bit index, so it sorts after every key with a smaller
    // index.
    EXPECT_EQ(CPrstBiLinkKey().index, 4294967295u) << "no key";
}

// Stands in for a link collection. The guard template works with any holder that offers these two
// methods, and a plain flag makes the mode visible.
struct FlagHolder {
    bool flag = false;
    bool _removeMode() const { return flag; }
    void _setRemoveMode(bool mode) { flag = mode; }
};

// Both starting values are needed: a guard that simply cleared the mode at the end would pass for
// false and fail for true.
TEST(CPrstBiLinkRemoveMode, PutsThePreviousValueBackOnEveryWayOut) {
    for (const bool previous : {false, true}) {
        FlagHolder holder{previous};
        {
            const CPrstBiLinkRemoveMode<FlagHolder> mode(holder, !previous);
            EXPECT_EQ(holder.flag, !previous);
        }
        EXPECT_EQ(holder.flag, previous);
        try {
            const CPrstBiLinkRemoveMode<FlagHolder> mode(holder, !previous);
            // Thrown while the guard is alive, so stack unwinding destroys it before the handler
            // runs and the check after the handler sees the restored value.
            throw std::runtime_error("fails");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(holder.flag, previous) << "after a failure";
    }
}

class CPrstBiLinkErrorsTest : public LinkFirebirdTest {
protected:
    OwnerPtr newOwner() {
        return storedObject<LinkOwner>(session(), "LinkOwner", ownerTable(), "o");
    }
    GroupPtr newGroup() {
        return storedObject<LinkGroup>(session(), "LinkGroup", groupTable(), "g");
    }
    /// The keys of an owner stored in two new groups, of the groups in key order and of the
    /// first group's row.
    struct Linked {
        int32_t owner;
        int32_t first;
        int32_t second;
        int32_t firstRow;
    };
    // Returns plain keys and no pointers, so the caller can call setUp() and load the records
    // afresh without holding on to the objects used here.
    Linked storeOwnerInTwoGroups() {
        OwnerPtr o = newOwner();
        GroupPtr g = newGroup();
        GroupPtr h = newGroup();
        o->groups.insert(keyOf(g, o), g);
        o->groups.insert(keyOf(h, o), h);
        o->commit(kPrstArgument, kPrstDBMode);
        // Read after the commit, when the row has its primary key. begin() is the row with the
        // smallest key; it belongs to g as long as g, stored first, got the smaller primary key.
        return {o->id().simpleID().pk(), g->id().simpleID().pk(), h->id().simpleID().pk(),
                o->groups.begin().rowPtr()->id().simpleID().pk()};
    }
    // Both records must already be stored, since the link's key is made of their primary keys: the
    // group's as index, the owner's as sequence.
    static CPrstBiLinkKey keyOf(const GroupPtr& g, const OwnerPtr& o) {
        return CPrstBiLinkKey(static_cast<uint32_t>(g->id().simpleID().pk()),
                              static_cast<uint32_t>(o->id().simpleID().pk()));
    }
};

TEST_F(CPrstBiLinkErrorsTest, KeyedLookupsRemovalsAndTheSequenceAreRefusedWithTexts) {
    OwnerPtr o = newOwner();
    GroupPtr g = newGroup();
    LinkOwner::Groups& groups = o->groups;
    EXPECT_EQ(groups._keysText(), "");
    // On an empty collection the list of keys in the text is empty too, which leaves only the
    // closing full stop after the colon.
    expectFailure<CPrstException<11>>([&] { groups.remove(CPrstBiLinkKey(3, 0), true); },
                                      "Unable to find element indexed by <3,0>. There are 0 "
                                      "elements in the cache: .",
                                      "Element deleted or index out of bounds.");
    // These keys are free choices, not taken from the records. Both lead to the same group, and
    // both links stay, because a link is identified by its key and not by its element. The greater
    // key goes in first to show that the listing follows key order.
    groups.insert(CPrstBiLinkKey(5, 1), g);
    groups.insert(CPrstBiLinkKey(3, 0), g);
    EXPECT_EQ(groups._keysText(), "<3,0>,<5,1>,");
    // Unlike std::map, looking up a key that is not there throws and adds nothing.
    expectFailure<CPrstException<14>>([&] { groups[CPrstBiLinkKey(4, 4)]; },
                                      "Unable to find element indexed by <4,4>. Existing elements "
                                      "are: <3,0>,<5,1>,.",
                                      "Element does not exist.");
    expectFailure<CPrstException<11>>([&] { groups.remove(CPrstBiLinkKey(4, 4), true); },
                                      "Unable to find element indexed by <4,4>. There are 2 "
                                      "elements in the cache: <3,0>,<5,1>,.",
                                      "Element deleted or index out of bounds.");
    expectFailure<CPrstException<11>>([&] { groups.pop_back(true); }, "Cannot remove element.",
                                      "This method is not supported for this container.");
    expectFailure<CPrstException<3>>([&] { groups.push_back(g); },
                                     "Cannot use 'push_back' on a keyed link collection.",
                                     "Elements of this collection are reached by their keys.");
    // The plain sequence stays empty in the keyed form.
    expectFailure<CPrstException<11>>([&] { groups.front(); },
                                      "Cannot reference link cache element.",
                                      "Link cache is empty.");
    expectFailure<CPrstException<11>>([&] { groups.pop_front(false); },
                                      "Cannot remove link cache element.",
                                      "Link cache is empty.");
    // An integer picks the positional access, not the keyed one. The range reads <0,0> although
    // two links exist, because they are not in the plain sequence.
    expectFailure<CPrstException<11>>([&] { groups[0]; },
                                      "Cannot reference element 0 within range <0,0>.",
                                      "Out of bounds.");
    expectFailure<CPrstException<11>>([&] { groups[-1]; },
                                      "Cannot reference element -1 within range <0,0>.",
                                      "Out of bounds.");
    expectFailure<CPrstException<15>>([&] { groups.string(""); },
                                      "CCannot deserialize persistent link objects.",
                                      "Operation not supported.");
    EXPECT_EQ(groups.size(), 2u) << "nothing changed";
    // The test never inserted into the group; each insert on the owner's side also filed the key
    // at the peer.
    EXPECT_EQ(g->members.size(), 2u);
    o->commit(kPrstArgument, kPrstDBMode);
    // Taken after the commit, which gives the rows their primary keys. This is the row under
    // <3,0>, the smallest key.
    const int32_t first = groups.begin().rowPtr()->id().simpleID().pk();
    EXPECT_GT(first, 0);
    groups.remove(CPrstBiLinkKey(5, 1), true);
    // Before this removal <5,1> was the greatest key; now only <3,0> is left, so its row is the
    // value. With no link left the value becomes -1.
    EXPECT_EQ(groups.value(), first) << "the row under the greatest key left";
    groups.remove(CPrstBiLinkKey(3, 0), false);
    EXPECT_EQ(groups.value(), -1);
    EXPECT_EQ(g->members.size(), 0u) << "both left the peer";
    EXPECT_EQ(groups.removedRows().size(), 1u) << "only the one removed with deletion";
}

TEST_F(CPrstBiLinkErrorsTest, ARowPassesThroughIdleAndLeavesTheFarRecordUnguarded) {
    OwnerPtr o = newOwner();
    GroupPtr g = newGroup();
    o->groups.insert(keyOf(g, o), g);
    // The row pointer is kept across the commit, so the checks before and after it look at the
    // same object.
    auto row = o->groups.begin().rowPtr();
    EXPECT_EQ(row->endMode(), 1) << "the member's own end is held without owning";
    EXPECT_EQ(row->srcEnd().get(), g.get());
    EXPECT_EQ(row->destEnd().get(), o.get());
    o->commit(kPrstArgument, kPrstDBMode);
    // After the commit the row follows neither end and the group's collection is no longer
    // guarded, so nothing from the write lingers to affect the next operation.
    EXPECT_EQ(row->currentSide(), 2);
    EXPECT_FALSE(row->followsSource());
    EXPECT_FALSE(row->followsDestination());
    EXPECT_FALSE(g->members.rowGuard());
    EXPECT_GT(row->id().simpleID().pk(), 0) << "written by the member's commit";
    // A row that names an attribute its far record does not have finds no peer.
    row->destAttrName = "NOPE";
    OwnerPtr other = newOwner();
    expectFailure<CPrstException<18>>(
        [&] { g->members.remove(keyOf(g, o), true); },
        "Peer attribute NOPE in bi-link collection cannot be found or downcast.",
        "Both sides of a bi-link collection must have the same type.");
}

// The rows go from 2 to 1 when the first group is removed and from 1 to 0 when the owner is, so
// both ends are shown to clear their rows.
TEST_F(CPrstBiLinkErrorsTest, RemovingAnOwnerDeletesTheRowsItsPeersHeld) {
    const Linked linked = storeOwnerInTwoGroups();
    const int32_t owner = linked.owner;
    const int32_t group = linked.first;
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_bi_links"), 2);
    setUp();
    {
        // The group side reads nothing of its own: removing it reads its rows first.
        GroupPtr g = loadedObject<LinkGroup>(session(), "LinkGroup", groupTable(), group);
        // Zero although a row for this group exists: asking for the size does not make the group's
        // side read the table, and isActive() stays 0 until the removal.
        EXPECT_EQ(g->members.size(), 0u);
        EXPECT_EQ(g->members.isActive(), 0);
        g->remove();
        EXPECT_EQ(g->members.isActive(), 1);
        // The row is only queued at this point; the commit below deletes it.
        EXPECT_EQ(g->members.removedRows().size(), 1u);
        g->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_bi_links"), 1);
    setUp();
    {
        OwnerPtr o = loadedObject<LinkOwner>(session(), "LinkOwner", ownerTable(), owner);
        EXPECT_EQ(o->groups.size(), 1u);
        o->remove();
        o->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_bi_links"), 0);
    // Two groups were stored and one was removed by the test itself, so the other must survive its
    // owner.
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_group"), 1) << "linked records are not owned";
}

// A row whose far record is gone, as a removal that left its rows behind made them, is skipped
// with one warning naming the row and the record; the owner loads with its other links, and
// loads so again. Any other failure to read the far record still fails the load.
TEST_F(CPrstBiLinkErrorsTest, ALoadSkipsARowWhoseFarRecordIsGoneAndFailsOnAnyOtherFault) {
    const Linked linked = storeOwnerInTwoGroups();
    const int32_t owner = linked.owner;
    const int32_t gone = linked.first;
    const int32_t kept = linked.second;
    const int32_t row = linked.firstRow;
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_bi_links"), 2);
    // Deleted directly in the database, past the link classes, so the link row stays behind and
    // points to a missing group.
    ASSERT_EQ(isql("DELETE FROM lk_group WHERE PK = " + std::to_string(gone) + ";\nCOMMIT;\n"), "");
    const std::string warning = "(warning) Skipped link row " + std::to_string(row) +
                                " of table 'lk_bi_links': its record " + std::to_string(gone) +
                                " of table 'lk_group' does not exist.";
    // Searches the recorded log lines anew on each call, so a repeated warning would show up as a
    // second entry.
    const auto warnings = [&] {
        std::vector<std::string> found;
        for (const std::string& line : _master.recorder.lines(QEL_MODULE))
            if (line.find("Skipped link row") != std::string::npos)
                found.push_back(line);
        return found;
    };
    setUp();
    {
        OwnerPtr o = loadedObject<LinkOwner>(session(), "LinkOwner", ownerTable(), owner);
        // An ASSERT, because the next line dereferences begin() and needs an element there.
        ASSERT_EQ(o->groups.size(), 1u);
        EXPECT_EQ(o->groups.begin().element()->id().simpleID().pk(), kept);
        EXPECT_EQ(warnings(), std::vector<std::string>{warning});
        // Reads the rows a second time on the same collection: the missing record is met again,
        // but neither a second warning nor a duplicate of the kept link may appear.
        o->groups.load(2, 2);
        EXPECT_EQ(o->groups.size(), 1u) << "loaded again";
        EXPECT_EQ(warnings(), std::vector<std::string>{warning}) << "once per row";
    }
    // The far table cannot be read: the load fails as the read does.
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_bi_links"), 2) << "the row stays";
    // The computed column divides by zero when it is evaluated, so the kept group still has its
    // record but reading it fails.
    ASSERT_EQ(isql("ALTER TABLE lk_group ADD BOOM COMPUTED BY (1 / 0);\nCOMMIT;\n"), "");
    setUp();
    OwnerPtr o = loadedObject<LinkOwner>(session(), "LinkOwner", ownerTable(), owner);
    // The owner itself loads; its links are read when size() is called, and that is where the
    // failure comes out. The text speaks of a record not found although it exists, so the row must
    // not be skipped like the one whose group is gone.
    expectFailure<CDBException<14>>(
        [&] { o->groups.size(); }, "Cannot create a clone from an existing database record.",
        "Unable to find record with primary key " + std::to_string(kept) + " in table 'lk_group'.");
}

} // namespace
