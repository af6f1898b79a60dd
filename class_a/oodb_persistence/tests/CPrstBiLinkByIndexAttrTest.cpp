// class_a/oodb_persistence/tests/CPrstBiLinkByIndexAttrTest.cpp
// The ordered bidirectional link between owners (the side that reads the link table) and
// groups, on the host's Firebird plug-in: operation sequences from both sides against a set of
// (group, owner) pairs, both ends compared after every step and the link table's rows counted
// with isql after each commit.
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/oodb_persistence/CPrstBiLinkRemoveMode.h"
#include "class_a/oodb_persistence/tests/LinkFirebirdSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// Owners and groups are named by their positions 0 and 1.
enum class Op { Link, LinkFromGroup, Relink, Unlink, UnlinkFromGroup, Drop, Reload };
// Owner and group are positions into the fixture's arrays, so only 0 and 1 are valid. Reload works
// on all objects and ignores both; its entries carry 0, 0 just to fill the fields.
struct Step {
    Op op;
    int owner;
    int group;
};
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// Each sequence starts with no links and checks the table only at its Reload steps, so a change is
// proved stored only if a Reload follows it. In the fourth, three links are made and then taken
// away one by one, so its four reloads expect 3, 2, 1 and 0 rows.
const Sequence kSequences[] = {
    {"links from the members, kept over a reload",
     {{Op::Link, 0, 0}, {Op::Link, 0, 1}, {Op::Link, 1, 0}, {Op::Reload, 0, 0}, {Op::Link, 1, 1},
      {Op::Reload, 0, 0}}},
    {"links from the groups reach the members' side",
     {{Op::LinkFromGroup, 0, 0}, {Op::LinkFromGroup, 1, 0}, {Op::Reload, 0, 0},
      {Op::LinkFromGroup, 0, 1}, {Op::Reload, 0, 0}}},
    {"a key linked again replaces the row",
     {{Op::Link, 0, 0}, {Op::Reload, 0, 0}, {Op::Relink, 0, 0}, {Op::Reload, 0, 0}, {Op::Relink, 0, 0},
      {Op::Relink, 0, 0}, {Op::Reload, 0, 0}}},
    {"unlinking from either side deletes the row once",
     {{Op::Link, 0, 0}, {Op::Link, 0, 1}, {Op::Link, 1, 1}, {Op::Reload, 0, 0}, {Op::Unlink, 0, 0},
      {Op::Reload, 0, 0}, {Op::UnlinkFromGroup, 0, 1}, {Op::Reload, 0, 0}, {Op::UnlinkFromGroup, 1, 1},
      {Op::Reload, 0, 0}}},
    {"taking a link out without deleting keeps its row",
     {{Op::Link, 0, 0}, {Op::Reload, 0, 0}, {Op::Drop, 0, 0}, {Op::Reload, 0, 0}}},
};

// The integer keys outlive the object pointers: a reload drops the objects and finds the same
// records again by key.
class CPrstBiLinkByIndexAttrTest : public LinkFirebirdTest {
protected:
    // Keeps only the primary keys; the stored objects themselves are not put into the fixture, so
    // loadObjects() must follow before a step can use them.
    void storeObjects() {
        for (int i = 0; i < 2; ++i) {
            _ownerKeys[i] = storedObject<LinkOwner>(session(), "LinkOwner", ownerTable(),
                                                    "o" + std::to_string(i))
                                ->id()
                                .simpleID()
                                .pk();
            _groupKeys[i] = storedObject<LinkGroup>(session(), "LinkGroup", groupTable(),
                                                    "g" + std::to_string(i))
                                ->id()
                                .simpleID()
                                .pk();
        }
    }
    // Needs the keys from storeObjects(), which are -1 until then. It runs again after each reload
    // and replaces all four pointers.
    void loadObjects() {
        for (int i = 0; i < 2; ++i) {
            _owners[i] = loadedObject<LinkOwner>(session(), "LinkOwner", ownerTable(),
                                                 _ownerKeys[i]);
            _groups[i] = loadedObject<LinkGroup>(session(), "LinkGroup", groupTable(),
                                                 _groupKeys[i]);
        }
    }
    void releaseObjects() {
        for (int i = 0; i < 2; ++i) {
            _owners[i] = OwnerPtr();
            _groups[i] = GroupPtr();
        }
    }
    /// A domain-like key: the group's key, then the owner's.
    CPrstBiLinkKey key(int owner, int group) const {
        // The group's key becomes the index and the owner's the sequence, so each pair has its own
        // key: group key 7 and owner key 4 give <7,4>. Both ends file the link under this one key.
        return CPrstBiLinkKey(static_cast<uint32_t>(_groupKeys[group]),
                              static_cast<uint32_t>(_ownerKeys[owner]));
    }
    /// Each owner's keys agree with the model, and every group an owner reaches holds the
    /// owner's row under the same key, the very same row object; each group the test holds
    /// has only keys whose owner holds them too.
    void expectBothEndsAgree(const std::set<std::pair<int, int>>& model, bool groupsComplete) {
        for (int o = 0; o < 2; ++o) {
            std::set<std::pair<uint32_t, uint32_t>> expected;
            for (const auto& [owner, group] : model)
                if (owner == o)
                    expected.emplace(key(owner, group).index, key(owner, group).sequence);
            std::set<std::pair<uint32_t, uint32_t>> held;
            LinkOwner& owner = **_owners[o];
            for (auto it = owner.groups.begin(); it != owner.groups.end(); ++it) {
                held.emplace(it.key().index, it.key().sequence);
                GroupPtr group = it.element();
                EXPECT_TRUE(group->members.contains(it.key())) << "the far end holds the row";
                EXPECT_EQ(group->members[it.key()].get(), _owners[o].get());
            }
            EXPECT_EQ(held, expected) << "owner " << o;
            // The set above would swallow a key met twice in the iteration; comparing the
            // collection's own size catches that.
            EXPECT_EQ(owner.groups.size(), expected.size());
        }
        for (int g = 0; g < 2; ++g) {
            LinkGroup& group = **_groups[g];
            std::set<std::pair<uint32_t, uint32_t>> expected;
            for (const auto& [owner, linked] : model)
                if (linked == g)
                    expected.emplace(key(owner, linked).index, key(owner, linked).sequence);
            std::set<std::pair<uint32_t, uint32_t>> held;
            for (auto it = group.members.begin(); it != group.members.end(); ++it) {
                held.emplace(it.key().index, it.key().sequence);
                OwnerPtr member = it.element();
                EXPECT_TRUE(member->groups.contains(it.key())) << "the owner holds the row";
            }
            // Once a reload has happened, a group the test holds may know only some of its links,
            // or none, so its keys need only be a subset of the model's. With the model {(0,0),
            // (1,0)}, group 0 passes holding just owner 0's key, but a key outside the model
            // counts 0 and fails.
            if (groupsComplete)
                EXPECT_EQ(held, expected) << "group " << g;
            else
                for (const auto& entry : held)
                    EXPECT_EQ(expected.count(entry), 1u) << "group " << g;
        }
    }
    void runSequence(const Sequence& sequence);

    int32_t _ownerKeys[2] = {-1, -1};
    int32_t _groupKeys[2] = {-1, -1};
    OwnerPtr _owners[2];
    GroupPtr _groups[2];
};

// Plays the steps on the real collections and on the model side by side. The function returns void
// because ASSERT_EQ leaves it with a plain return.
void CPrstBiLinkByIndexAttrTest::runSequence(const Sequence& sequence) {
    _setUp.reset();
    // The Reload step counts the whole link table, so rows left by the previous sequence would
    // spoil its totals. Owner and group records are not cleared; storeObjects() adds new ones.
    ASSERT_EQ(isql("DELETE FROM lk_bi_links; COMMIT;"), "");
    storeObjects();
    loadObjects();
    std::set<std::pair<int, int>> model;
    // Until a reload the groups the test holds are the ones every link went through.
    bool groupsComplete = true;
    int step = 0;
    for (const Step& s : sequence.steps) {
        SCOPED_TRACE(step++);
        // Taken anew for each step, since a Reload replaces the objects. Within the Reload step
        // itself they must not be used after releaseObjects().
        LinkOwner& owner = **_owners[s.owner];
        LinkGroup& group = **_groups[s.group];
        switch (s.op) {
        case Op::Link:
        case Op::Relink:
            // Relink inserts under a key that is already held. The model is a set and does not
            // grow, so the third sequence, with four inserts of one pair, expects a single row at
            // each reload.
            owner.groups.insert(key(s.owner, s.group), _groups[s.group]);
            model.emplace(s.owner, s.group);
            break;
        case Op::LinkFromGroup: {
            // The braces end the remove mode before the ends are compared, and they keep the later
            // case labels from jumping over this initialization.
            const CPrstBiLinkRemoveMode<LinkGroup::Members> mode(group.members, true);
            group.members.insert(key(s.owner, s.group), _owners[s.owner]);
            model.emplace(s.owner, s.group);
            break;
        }
        case Op::Unlink:
            // The removal hands back the element that was linked, here the group, so its key shows
            // that the right link was taken out.
            EXPECT_EQ(owner.groups.remove(key(s.owner, s.group), true)->id().simpleID().pk(),
                      _groupKeys[s.group]);
            model.erase({s.owner, s.group});
            break;
        case Op::UnlinkFromGroup: {
            // After a reload the group that holds the link is the one the owner reached; the
            // deletion it queued is written by its own commit.
            GroupPtr holder = groupsComplete ? _groups[s.group] : owner.groups[key(s.owner, s.group)];
            const CPrstBiLinkRemoveMode<LinkGroup::Members> mode(holder->members, true);
            EXPECT_EQ(holder->members.remove(key(s.owner, s.group), true).get(),
                      _owners[s.owner].get());
            // Exactly one deletion is waiting, although both ends held the link; the commit below
            // must come after this check.
            EXPECT_EQ(holder->members.removedRows().size(), 1u);
            holder->commit(kPrstArgument, kPrstDBMode);
            model.erase({s.owner, s.group});
            break;
        }
        case Op::Drop:
            // With false the row is to stay in the table, so the pair is left in the model. Memory
            // and model now differ on purpose, and the continue below skips their comparison; the
            // next Reload must find the row and the link again.
            owner.groups.remove(key(s.owner, s.group), false);
            EXPECT_FALSE(group.members.contains(key(s.owner, s.group)));
            EXPECT_FALSE(owner.groups.contains(key(s.owner, s.group)));
            continue;
        case Op::Reload:
            for (int i = 0; i < 2; ++i) {
                // Everything is committed before the pointers are dropped, because the counts
                // below look at the table and not at the objects.
                _groups[i]->commit(kPrstArgument, kPrstDBMode);
                _owners[i]->commit(kPrstArgument, kPrstDBMode);
            }
            releaseObjects();
            EXPECT_EQ(count("SELECT COUNT(*) FROM lk_bi_links"),
                      static_cast<long long>(model.size()));
            for (int o = 0; o < 2; ++o) {
                long long expected = 0;
                for (const auto& entry : model)
                    expected += entry.first == o ? 1 : 0;
                // The owner is the destination end of a row and the group its source end. For the
                // links (0,0), (0,1) and (1,1), owner 0 must have 2 rows and owner 1 one, while
                // group 0 has one and group 1 has 2.
                EXPECT_EQ(count("SELECT COUNT(*) FROM lk_bi_links WHERE BI_DEST_REF = " +
                                std::to_string(_ownerKeys[o]) +
                                " AND DEST_ATTR_NAME = 'GROUPS' AND SRC_ATTR_NAME = 'MEMBERS'"),
                          expected)
                    << "owner " << o;
            }
            for (int g = 0; g < 2; ++g) {
                long long expected = 0;
                for (const auto& entry : model)
                    expected += entry.second == g ? 1 : 0;
                // The group's key is expected twice in a row: as the reference to the group and as
                // the index part of the link's key, as key() builds it.
                EXPECT_EQ(count("SELECT COUNT(*) FROM lk_bi_links WHERE BI_SRC_REF = " +
                                std::to_string(_groupKeys[g]) + " AND DEST_EXT_SEQ_KEY = " +
                                std::to_string(_groupKeys[g])),
                          expected)
                    << "group " << g;
            }
            // The objects must be loaded after setUp(), as they are read through session(). From
            // here to the end of the sequence the groups count as incomplete.
            setUp();
            loadObjects();
            groupsComplete = false;
            break;
        }
        expectBothEndsAgree(model, groupsComplete);
    }
    releaseObjects();
}

// The exception is caught inside the loop, so a sequence that throws is reported under its name
// and the remaining ones still run.
TEST_F(CPrstBiLinkByIndexAttrTest, OperationSequencesFromBothSidesKeepBothEndsInStep) {
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.name);
        try {
            runSequence(sequence);
        } catch (CException& e) {
            ADD_FAILURE() << e.text();
        }
    }
}

} // namespace
