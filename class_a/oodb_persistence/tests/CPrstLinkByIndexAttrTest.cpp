// class_a/oodb_persistence/tests/CPrstLinkByIndexAttrTest.cpp
// The ordered link collection on the host's Firebird plug-in, against a map of number to
// element name; the link table's rows are counted with isql after each commit.
#include "class_a/oodb_persistence/CPrstLinkByIndexAttr.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/oodb_persistence/tests/LinkFirebirdSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// InsertAt and Replace run the same code and differ only in whether the number is already taken.
// Reorder is a removal followed by an insertion, and Reload commits and reads everything back.
enum class Op { InsertAt, Replace, Remove, Reorder, Reload };
// The field "to" matters only for Reorder, and item must be non-null for InsertAt and Replace.
// Reload ignores all three values.
struct Step {
    Op op;
    uint32_t number;
    uint32_t to;
    const char* item;
};
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// Each sequence ends with a Reload, so its final state is compared with the database as well. In
// the reorder sequence, {10:a, 20:b} becomes {20:b, 30:a}, then {5:b, 30:a}, and finally {5:b,
// 20:a}; number 20 must be vacated before the last move.
const Sequence kSequences[] = {
    {"insert, reload, insert between",
     {{Op::InsertAt, 0, 0, "a"},
      {Op::InsertAt, 1, 0, "b"},
      {Op::InsertAt, 2, 0, "c"},
      {Op::Reload, 0, 0, nullptr},
      {Op::InsertAt, 7, 0, "d"},
      {Op::InsertAt, 5, 0, "e"},
      {Op::Reload, 0, 0, nullptr}}},
    {"replace keeps the size and deletes the old row",
     {{Op::InsertAt, 3, 0, "a"}, {Op::InsertAt, 4, 0, "b"}, {Op::Reload, 0, 0, nullptr},
      {Op::Replace, 3, 0, "c"}, {Op::Reload, 0, 0, nullptr}, {Op::Replace, 4, 0, "a"}, {Op::Reload, 0, 0, nullptr}}},
    {"remove leaves gaps",
     {{Op::InsertAt, 0, 0, "a"}, {Op::InsertAt, 1, 0, "b"}, {Op::InsertAt, 2, 0, "c"},
      {Op::Reload, 0, 0, nullptr}, {Op::Remove, 1, 0, nullptr}, {Op::Reload, 0, 0, nullptr}, {Op::Remove, 0, 0, nullptr}, {Op::Remove, 2, 0, nullptr},
      {Op::Reload, 0, 0, nullptr}}},
    {"reorder moves an element to a new number",
     {{Op::InsertAt, 10, 0, "a"}, {Op::InsertAt, 20, 0, "b"}, {Op::Reload, 0, 0, nullptr},
      {Op::Reorder, 10, 30, nullptr}, {Op::Reload, 0, 0, nullptr}, {Op::Reorder, 20, 5, nullptr}, {Op::Reorder, 30, 20, nullptr},
      {Op::Reload, 0, 0, nullptr}}},
    {"changes before the first commit",
     {{Op::InsertAt, 1, 0, "a"}, {Op::Replace, 1, 0, "b"}, {Op::Remove, 1, 0, nullptr},
      {Op::InsertAt, 2, 0, "c"}, {Op::Reorder, 2, 4294967294u, nullptr}, {Op::Reload, 0, 0, nullptr}}},
};

class CPrstLinkByIndexAttrTest : public LinkFirebirdTest {
protected:
    /// A stored item per name, made once per set-up.
    ItemPtr item(const std::string& name) {
        // Within one set-up a name yields the same stored object, so "a" can be linked again
        // without a second row in the item table. The cache must be emptied whenever the set-up is
        // replaced.
        auto it = _items.find(name);
        if (it == _items.end())
            it = _items.emplace(name, storedObject<LinkItem>(session(), "LinkItem", itemTable(),
                                                             name))
                     .first;
        return it->second;
    }
    OwnerPtr owner(int32_t key) {
        return loadedObject<LinkOwner>(session(), "LinkOwner", ownerTable(), key);
    }
    /// Number and element name of each element, in iteration order.
    static std::map<uint32_t, std::string> contents(LinkOwner& owner) {
        // The map sorts its keys itself and would hide a wrong iteration order or a repeated
        // number, so the numbers are also collected in a vector and checked to be strictly
        // ascending.
        std::map<uint32_t, std::string> out;
        std::vector<uint32_t> order;
        for (auto it = owner.ordered.begin(); it != owner.ordered.end(); ++it) {
            order.push_back(it.key());
            out[it.key()] = (*it)->name.value();
        }
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_LT(order[i - 1], order[i]) << "ascending numbers";
        return out;
    }

    void runSequence(const Sequence& sequence);

    std::map<std::string, ItemPtr> _items;
};

TEST_F(CPrstLinkByIndexAttrTest, OperationSequencesAgreeWithAMapAndTheLinkTable) {
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.name);
        // An exception is recorded as a failure with its text, and the remaining sequences still
        // run.
        try {
            runSequence(sequence);
        } catch (CException& e) {
            ADD_FAILURE() << e.text();
        }
    }
}

// The model map gets the same change as the collection at each step and serves as the expected
// state. A failed ASSERT leaves only this function, so the caller goes on with the next sequence.
void CPrstLinkByIndexAttrTest::runSequence(const Sequence& sequence) {
    {
        // Items of the previous sequence were made with the old session, so they are released
        // before the set-up.
        _items.clear();
        _setUp.reset();
        // Links of earlier sequences must go, because the count over the whole table below is
        // compared with this model alone.
        ASSERT_EQ(isql("DELETE FROM lk_ordered_links; COMMIT;"), "");
        // Only the key is kept; the stored owner itself is released, and the working copy is
        // loaded by that key.
        int32_t key = storedObject<LinkOwner>(session(), "LinkOwner", ownerTable(), "o")
                          ->id()
                          .simpleID()
                          .pk();
        std::map<uint32_t, std::string> model;
        OwnerPtr o = owner(key);
        int step = 0;
        for (const Step& s : sequence.steps) {
            SCOPED_TRACE(step++);
            switch (s.op) {
            case Op::InsertAt:
            case Op::Replace:
                // Inserting at a taken number replaces the element, just as the assignment to the
                // model does, so the size stays the same.
                o->ordered.insert(s.number, item(s.item));
                model[s.number] = s.item;
                break;
            case Op::Remove:
                // The model is read before its entry is erased; afterwards the index would create
                // an empty name.
                EXPECT_EQ(o->ordered.remove(s.number, true)->name.value(), model[s.number]);
                model.erase(s.number);
                break;
            case Op::Reorder: {
                // The local pointer keeps the element alive while it is in neither place of the
                // collection.
                ItemPtr moved = o->ordered.remove(s.number, true);
                o->ordered.insert(s.to, moved);
                model[s.to] = model[s.number];
                model.erase(s.number);
                break;
            }
            case Op::Reload:
                // The commit comes before counting because isql sees only committed rows.
                o->commit(kPrstArgument, kPrstDBMode);
                // Owner and items are let go before the new set-up, so the next comparison uses an
                // owner loaded again by key and not the object just changed.
                o = OwnerPtr();
                _items.clear();
                EXPECT_EQ(count("SELECT COUNT(*) FROM lk_ordered_links WHERE SRC_ATTR_REF = " +
                                std::to_string(key) + " AND SRC_ATTR_NAME = 'ORDERED'"),
                          static_cast<long long>(model.size()));
                // The first count is limited to this owner and attribute. Comparing the total as
                // well finds rows left under another owner or name, such as a replaced link that
                // was not deleted.
                EXPECT_EQ(count("SELECT COUNT(*) FROM lk_ordered_links"),
                          static_cast<long long>(model.size()))
                    << "no stray rows";
                setUp();
                o = owner(key);
                break;
            }
            // This runs after every step, so changes not yet committed are compared with the model
            // too.
            EXPECT_EQ(o->ordered.size(), model.size());
            EXPECT_EQ(contents(**o), model);
        }
        o = OwnerPtr();
        _items.clear();
    }
}

} // namespace
