// class_a/oodb_persistence/tests/CPrstLinkByNameAttrTest.cpp
// The by-name link collection on the host's Firebird plug-in, against a map of name to element
// name; the link table's rows are counted with isql after each commit.
#include "class_a/oodb_persistence/CPrstLinkByNameAttr.h"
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

// Remove and Keep both take the element out of the collection; they differ in the drop flag handed
// to remove(), so Remove also deletes the stored row and Keep leaves it. Reload commits and then
// reads the owner again from the tables.
enum class Op { Insert, Remove, Keep, Reload };
// Fields a step does not need are null: item is read for Insert alone, name for Insert, Remove and
// Keep.
struct Step {
    Op op;
    const char* name;
    const char* item;
};
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// Each sequence ends with a Reload, because that is the step that commits and counts rows; a
// change after the last Reload would not be compared with the table. In the first one the expected
// order is the empty name, "Admin", "admin", "admin " with its trailing space, since 'A' sorts
// before 'a' and a prefix before the longer name.
const Sequence kSequences[] = {
    {"names are exact and iterate in byte order",
     {{Op::Insert, "admin", "a"}, {Op::Insert, "Admin", "b"}, {Op::Insert, "admin ", "c"},
      {Op::Insert, "", "d"}, {Op::Reload, nullptr, nullptr}}},
    {"a name entered again replaces its element and deletes the old row",
     {{Op::Insert, "x", "a"}, {Op::Reload, nullptr, nullptr}, {Op::Insert, "x", "b"}, {Op::Reload, nullptr, nullptr},
      {Op::Insert, "x", "a"}, {Op::Insert, "y", "a"}, {Op::Reload, nullptr, nullptr}}},
    {"removal deletes the row at the next commit",
     {{Op::Insert, "x", "a"}, {Op::Insert, "y", "b"}, {Op::Insert, "z", "c"}, {Op::Reload, nullptr, nullptr},
      {Op::Remove, "y", nullptr}, {Op::Reload, nullptr, nullptr}, {Op::Remove, "x", nullptr}, {Op::Remove, "z", nullptr}, {Op::Reload, nullptr, nullptr}}},
    {"removal without drop keeps the row, which comes back",
     {{Op::Insert, "x", "a"}, {Op::Reload, nullptr, nullptr}, {Op::Keep, "x", nullptr}, {Op::Reload, nullptr, nullptr}}},
};

class CPrstLinkByNameAttrTest : public LinkFirebirdTest {
protected:
    // Within one set-up an element name maps to one stored record, so "a" entered under x and
    // under y links the same element twice. After a Reload the emptied cache stores a new record
    // for the same name, which contents() accepts because it compares names, not keys.
    ItemPtr item(const std::string& name) {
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
    // Returning only the map would hide the iteration order, since a map sorts its keys, so the
    // keys are also gathered in the order they arrive. The strict comparison rejects a repeated
    // name as well as a wrong order.
    static std::map<std::string, std::string> contents(LinkOwner& owner) {
        std::map<std::string, std::string> out;
        std::vector<std::string> order;
        for (auto it = owner.named.begin(); it != owner.named.end(); ++it) {
            order.push_back(it.key());
            out[it.key()] = (*it)->name.value();
        }
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_LT(order[i - 1], order[i]) << "name order";
        return out;
    }
    void runSequence(const Sequence& sequence);

    std::map<std::string, ItemPtr> _items;
};

void CPrstLinkByNameAttrTest::runSequence(const Sequence& sequence) {
    _items.clear();
    // Pointers are let go before the set-up they were made with; Reload and the end of this
    // function keep the same order.
    _setUp.reset();
    // A failed ASSERT returns from this function only, so the calling test goes on with its next
    // sequence.
    ASSERT_EQ(isql("DELETE FROM lk_named_links; COMMIT;"), "");
    const int32_t key = storedObject<LinkOwner>(session(), "LinkOwner", ownerTable(), "o")
                            ->id()
                            .simpleID()
                            .pk();
    // Expected rows of the link table after a commit, and expected contents of the collection
    // after a read. Keep leaves it alone because its row stays stored.
    std::map<std::string, std::string> model;
    // Elements taken out without their rows: back after the next read.
    std::map<std::string, std::string> visible;
    OwnerPtr o = owner(key);
    int step = 0;
    for (const Step& s : sequence.steps) {
        SCOPED_TRACE(step++);
        switch (s.op) {
        case Op::Insert:
            o->named.insert(s.name, item(s.item));
            model[s.name] = s.item;
            break;
        case Op::Remove:
            // The lookup in the model would add an empty entry for an unknown name, so Remove and
            // Keep steps must name an element that is present.
            EXPECT_EQ(o->named.remove(s.name, true)->name.value(), model[s.name]);
            model.erase(s.name);
            break;
        case Op::Keep:
            // The element leaves the collection; the stored row stays and is read again.
            EXPECT_EQ(o->named.remove(s.name, false)->name.value(), model[s.name]);
            EXPECT_FALSE(o->named.exists(s.name));
            // The copy still equals the model from the last step that was not a Keep, less what
            // earlier Keep steps took out.
            visible.erase(s.name);
            EXPECT_EQ(contents(**o), visible);
            // Skips the comparison with the model below, which still has the kept row while the
            // collection does not.
            continue;
        case Op::Reload:
            o->commit(kPrstArgument, kPrstDBMode);
            o = OwnerPtr();
            _items.clear();
            // The first count wants the right fixed columns for this owner, the second counts the
            // whole table. After x goes from a to b both must be 1: a leftover row for a would
            // make the second 2.
            EXPECT_EQ(count("SELECT COUNT(*) FROM lk_named_links WHERE SRC_ATTR_REF = " +
                            std::to_string(key) + " AND SRC_ATTR_NAME = 'NAMED' AND "
                            "DEST_ATTR_NAME = 'NO BILINK' AND DEST_SEQ_KEY = 4294967295"),
                      static_cast<long long>(model.size()));
            EXPECT_EQ(count("SELECT COUNT(*) FROM lk_named_links"),
                      static_cast<long long>(model.size()))
                << "no stray rows";
            setUp();
            o = owner(key);
            EXPECT_EQ(o->named.size(), 0u) << "not read before the first use";
            break;
        }
        visible = model;
        // contents() must run before size() here: after a Reload, begin() is what reads the rows,
        // while size() alone would still answer 0.
        EXPECT_EQ(contents(**o), model);
        EXPECT_EQ(o->named.size(), model.size());
    }
    o = OwnerPtr();
    _items.clear();
}

TEST_F(CPrstLinkByNameAttrTest, OperationSequencesAgreeWithAMapAndTheLinkTable) {
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.name);
        // Catching inside the loop reports a failing sequence under its own name and lets the
        // later ones run.
        try {
            runSequence(sequence);
        } catch (CException& e) {
            ADD_FAILURE() << e.text();
        }
    }
}

} // namespace
