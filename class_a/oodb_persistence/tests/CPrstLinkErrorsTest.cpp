// class_a/oodb_persistence/tests/CPrstLinkErrorsTest.cpp
// What the link rows and the keyed link collections refuse, with their texts, and the edge
// cases of their keys and values, on the host's Firebird plug-in.
#include "class_a/oodb_persistence/CPrstLink2OrderedMany.h"
#include "class_a/oodb_persistence/CPrstLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstLinkByNameAttr.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/oodb_persistence/tests/LinkFirebirdSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

using Ordered = CPrstLinkByIndexAttr<LinkOwner, LinkItem>;

// newOwner() and newItem() store a fresh record at each call, while owner() loads an existing one
// by key. Tests that need the stored state keep only the key, let the first object go and load it
// again.
class CPrstLinkErrorsTest : public LinkFirebirdTest {
protected:
    OwnerPtr newOwner() { return storedObject<LinkOwner>(session(), "LinkOwner", ownerTable(), "o"); }
    ItemPtr newItem(const std::string& name) {
        return storedObject<LinkItem>(session(), "LinkItem", itemTable(), name);
    }
    OwnerPtr owner(int32_t key) {
        return loadedObject<LinkOwner>(session(), "LinkOwner", ownerTable(), key);
    }
};

TEST_F(CPrstLinkErrorsTest, RowsNameTheirClassesAndRefuseTextsAndUnsetKeys) {
    OwnerPtr o = newOwner();
    // A pointer made from the stored object names its key.
    ItemPtr a(session(), newItem("a").get());
    using Row = Ordered::Link;
    // Zero is an ordinary sequence number. The mark for a row without one is 4294967295, so
    // seqNr() answers 0 below instead of refusing.
    Row ordered(0, "ORDERED", o.get(), Row::noBiLink(), a, orderedLinks(), true);
    // An ordered row reports the table name of the plain link class, while its id carries its own
    // class name.
    EXPECT_EQ(ordered.tableName(), "CPrstLink2Many");
    EXPECT_EQ(ordered.id().name(), "CPrstLink2OrderedMany");
    EXPECT_EQ(ordered.seqNr(), 0u);
    EXPECT_EQ(ordered.destAttrName.value(), "NO BILINK");
    EXPECT_EQ(ordered.srcRef.value(), o->id().simpleID().pk());
    EXPECT_EQ(ordered.destRef.value(), a->id().simpleID().pk());
    // The element's key is set as a change, not as a value already read from the store.
    EXPECT_TRUE(ordered.destRef.isDirty());
    EXPECT_EQ(ordered.nameKey(), "undefined");

    // The same kind of row built without a sequence number holds the mark 4294967295, which
    // seqNr() refuses to hand out.
    CPrstLink2Many<LinkOwner, LinkItem> plain("ORDERED", o.get(), Row::noBiLink(), a,
                                              orderedLinks(), true);
    EXPECT_EQ(plain.id().name(), "CPrstLink2Many");
    expectFailure<CPrstException<10>>([&] { plain.seqNr(); },
                                      "Illegal sequence number 4294967295.", "Wrong subclass.");
    // Both an empty text and one shaped like name=value are refused, so the refusal does not
    // depend on parsing.
    for (const char* text : {"", "x=1"})
        expectFailure<CPrstException<15>>([&] { plain.string(text); },
                                          "Cannot deserialize persistent link objects.",
                                          "Operation not supported.");
    struct NameCase {
        const char* stored;
        bool refused;
    };
    // The reserved text is compared as a whole: one letter more or one letter less makes an
    // ordinary name that nameKey() returns unchanged.
    for (const NameCase& c : {NameCase{"WRONG_SUBCLASS", true}, NameCase{"WRONG_SUBCLASSX", false},
                              NameCase{"WRONG_SUBCLAS", false}}) {
        SCOPED_TRACE(c.stored);
        plain.destNameKey = c.stored;
        if (c.refused)
            expectFailure<CPrstException<10>>([&] { plain.nameKey(); }, "Illegal method call.",
                                              "Wrong subclass.");
        else
            EXPECT_EQ(plain.nameKey(), c.stored);
    }
    const std::string text = plain.string();
    // If DestRef= were missing, find() would give npos, the largest size_t, and the comparison
    // would fail too.
    EXPECT_LT(text.find("DestRef="), text.find("SrcRef=")) << text;
}

TEST_F(CPrstLinkErrorsTest, OrderedLookupsRemovalsAndUnorderedOperationsAreRefusedWithTexts) {
    OwnerPtr o = newOwner();
    ItemPtr a = newItem("a");
    Ordered& ordered = o->ordered;
    // Inserted out of order on purpose: iteration must give the keys 3, 5, 7, with index()
    // counting positions 0, 1, 2 beside them.
    for (uint32_t n : {7u, 3u, 5u})
        ordered.insert(n, a);
    std::vector<uint32_t> keys;
    std::vector<int32_t> indices;
    for (auto it = ordered.begin(); it != ordered.end(); ++it) {
        keys.push_back(it.key());
        indices.push_back(it.index());
    }
    EXPECT_EQ(keys, (std::vector<uint32_t>{3, 5, 7}));
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2}));

    // The subscript looks up a sequence number, not a position, so 4 is missing although it lies
    // between the stored 3 and 5.
    expectFailure<CPrstException<14>>([&] { ordered[4u]; },
                                      "Unable to find element indexed by 4.", "No such element.");
    // Converted to an unsigned 32-bit number, -1 becomes 4294967295, and the text shows it in that
    // form.
    expectFailure<CPrstException<14>>([&] { ordered[-1]; },
                                      "Unable to find element indexed by 4294967295.",
                                      "No such element.");
    expectFailure<CPrstException<11>>([&] { ordered.remove(9u, true); },
                                      "Unable to find element 9 in cache with size 3.",
                                      "Element deleted or index out of bounds.");
    // A row stored with this number could not be read back; StoredRowsWithoutTheirKeysFailTheLoad
    // shows such a row failing the load.
    expectFailure<CPrstException<11>>([&] { ordered.insert(4294967295u, a); },
                                      "Unable to store element indexed by 4294967295.",
                                      "The number marks rows without a sequence number.");
    // Each name serves twice below, in the error text and in the method the exception reports, so
    // it must match the called operation exactly.
    const std::vector<std::pair<const char*, std::function<void()>>> unordered = {
        {"pop_back", [&] { ordered.pop_back(true); }},
        {"pop_front", [&] { ordered.pop_front(true); }},
        {"back", [&] { ordered.back(); }},
        {"front", [&] { ordered.front(); }},
        {"push_back", [&] { ordered.push_back(a); }},
    };
    for (const auto& [name, call] : unordered) {
        SCOPED_TRACE(name);
        const auto e = expectFailure<CPrstException<3>>(
            call, std::string("Cannot use '") + name + "' on a keyed link collection.",
            "Elements of this collection are reached by their keys.");
        EXPECT_EQ(e.method(), std::string("CPrstLinkByIndexAttr<SRC_CLASS,REF_CLASS>::") + name);
    }
    expectFailure<CPrstException<15>>([&] { ordered.string("x"); },
                                      "Cannot deserialize persistent collections.",
                                      "Operation not supported.");
    // Checked after all the refused calls, so a refusal that had already altered the collection
    // would show up here.
    EXPECT_EQ(ordered.size(), 3u) << "nothing changed";
    EXPECT_TRUE(ordered.exists(5));
    EXPECT_FALSE(ordered.exists(4));

    // Committing first gives the three rows stored keys, which the comparison with value() below
    // needs.
    o->commit(kPrstArgument, kPrstDBMode);
    ordered.remove(3u, true);
    // value() gives the key of the first row in number order. With 3 removed, that is the row
    // numbered 5.
    EXPECT_EQ(ordered.value(), ordered.begin().rowPtr()->id().simpleID().pk())
        << "the row with the lowest number remaining";
    ordered.remove(5u, true);
    ordered.remove(7u, true);
    // An empty collection has no first row, so its value falls back to -1.
    EXPECT_EQ(ordered.value(), -1);
    // Removed rows wait in this queue until the owner commits. Leaving the collection and being
    // deleted from the table are two separate steps.
    EXPECT_EQ(ordered.removedRows().size(), 3u);
    // Without elements the description is the heading alone.
    EXPECT_EQ(ordered.describe(), "Attributes of the CPrstLinkByIndexAttr<SRC_CLASS,REF_CLASS>::"
                                  "ORDERED\n");
    o->commit(kPrstArgument, kPrstDBMode);
    EXPECT_TRUE(ordered.removedRows().empty());
}

TEST_F(CPrstLinkErrorsTest, LinksOfAnOwnerThatIsNotStoredAreRefused) {
    CPrstUserClassFactory<LinkOwner> factory(session());
    // createNew() makes the owner in memory only. Link rows store the owner's key in SRC_ATTR_REF,
    // and an owner that has not been committed has none to give.
    OwnerPtr fresh(session(), factory.createNew("LinkOwner", ownerTable(), 0, nullptr));
    ItemPtr a = newItem("a");
    expectFailure<CPrstException<3>>([&] { fresh->ordered.insert(0u, a); },
                                     "Cannot link elements to object of type 'LinkOwner'.",
                                     "The object is not stored yet.");
    expectFailure<CPrstException<3>>([&] { fresh->named.insert("a", a); },
                                     "Cannot link elements to object of type 'LinkOwner'.",
                                     "The object is not stored yet.");
    // The refusal comes before the element is added, so nothing is left behind in the collection.
    EXPECT_EQ(fresh->ordered.size(), 0u);
}

TEST_F(CPrstLinkErrorsTest, AFailedDeletionPropagatesAndKeepsTheUnwrittenRowsQueued) {
    OwnerPtr o = newOwner();
    const int32_t key = o->id().simpleID().pk();
    ItemPtr a = newItem("a");
    o->ordered.insert(666u, a);
    o->ordered.insert(1u, a);
    o->commit(kPrstArgument, kPrstDBMode);
    // Rows are deleted in the order they were removed. Row 666 goes first and its deletion fails,
    // so row 1 behind it is not reached and the queue keeps both.
    o->ordered.remove(666u, true);
    o->ordered.remove(1u, true);
    // The failure must leave commit() as an exception; swallowed there, the caller would take the
    // rows for deleted.
    EXPECT_THROW(o->commit(kPrstArgument, kPrstDBMode), CException);
    EXPECT_EQ(o->ordered.removedRows().size(), 2u) << "the refused row and the one after it";
    o = OwnerPtr();
    a = ItemPtr();
    // Neither deletion took effect, so both rows are still in the table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_ordered_links WHERE SRC_ATTR_REF = " +
                    std::to_string(key)),
              2);
}

TEST_F(CPrstLinkErrorsTest, RemovingTheOwnerDeletesEveryRowOfItsCollections) {
    int32_t key = -1;
    {
        // The block ends this owner, so that the one below starts from the stored rows and not
        // from collections already filled in memory.
        OwnerPtr o = newOwner();
        key = o->id().simpleID().pk();
        ItemPtr a = newItem("a");
        o->ordered.insert(0u, a);
        o->ordered.insert(1u, a);
        o->named.insert("x", a);
        o->commit(kPrstArgument, kPrstDBMode);
    }
    {
        OwnerPtr o = owner(key);
        // None of the collections has been used since the load, so remove() must reach rows that
        // so far exist only in the tables.
        o->remove();
        // The collection is empty as soon as remove() returns, while the rows themselves are
        // deleted by the commit that follows.
        EXPECT_EQ(o->ordered.value(), -1);
        o->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_ordered_links"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_named_links"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_item"), 1) << "the elements are not owned";
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_owner"), 0);
}

TEST_F(CPrstLinkErrorsTest, StoredRowsWithoutTheirKeysFailTheLoad) {
    // Only the keys are kept. The owner and the item are temporaries that end with their
    // statements, before the set-up is closed.
    const int32_t key = newOwner()->id().simpleID().pk();
    const int32_t item = newItem("a")->id().simpleID().pk();
    _setUp.reset();
    const std::string refs = std::to_string(key) + ", 'LinkOwner[simple]', " +
                             std::to_string(item) + ", 'LinkItem[simple]', ";
    const std::string columns = "SRC_ATTR_REF, SRC_ATTR_REF_CL, DEST_ATTR_REF, DEST_ATTR_REF_CL, "
                                "SRC_ATTR_NAME, DEST_ATTR_NAME, DEST_SEQ_KEY, DEST_NAME_KEY";
    // Written with isql because insert() refuses this sequence number, so the collection itself
    // cannot produce such a row.
    ASSERT_EQ(isql(linkRowInsert(orderedLinks(), columns,
                                 refs + "'ORDERED', 'NO BILINK', 4294967295, 'undefined'")),
              "");
    // This row carries the reserved text that nameKey() refuses, so the by-name collection fails
    // on it in the same way.
    ASSERT_EQ(isql(linkRowInsert(namedLinks(), columns,
                                 refs + "'NAMED', 'NO BILINK', 4294967295, 'WRONG_SUBCLASS'")),
              "");
    OwnerPtr o = owner(key);
    // On the ordered collection size() reads the rows, and so it already meets the bad one. On the
    // by-name collection size() answers from the cache.
    expectFailure<CPrstException<10>>([&] { o->ordered.size(); },
                                      "Illegal sequence number 4294967295.", "Wrong subclass.");
    EXPECT_EQ(o->named.size(), 0u) << "not read yet";
    // remove() does not read the rows either: it searches the empty cache and reports size 0.
    expectFailure<CPrstException<11>>([&] { o->named.remove("x", true); },
                                      "Unable to find element 'x' in cache with size 0.",
                                      "Element deleted or index out of bounds.");
    // exists() is the first call here that makes the by-name collection read its rows, and the
    // load fails on the reserved name.
    expectFailure<CPrstException<10>>([&] { o->named.exists("x"); }, "Illegal method call.",
                                      "Wrong subclass.");
}

TEST_F(CPrstLinkErrorsTest, ByNameLookupsAndPositionsAreRefusedWithTexts) {
    OwnerPtr o = newOwner();
    ItemPtr a = newItem("a");
    o->named.insert("Admin", a);
    // Names match by exact bytes, so "admin" does not find the stored "Admin".
    expectFailure<CPrstException<14>>([&] { o->named["admin"]; },
                                      "Unable to find element indexed by name 'admin'.",
                                      "No such element.");
    // Even position 0 is refused although one element is present, so this is not a range check.
    // The text prints -1 as a signed number, unlike the ordered collection, which turns it into
    // 4294967295.
    for (const int32_t position : {0, 1, -1})
        expectFailure<CPrstException<14>>(
            [&] { o->named[position]; },
            "Unable to find element indexed by " + std::to_string(position) + ".",
            "This type of indexing is not supported by this object.");
    // The same address means that the collection hands out the inserted object itself, not a
    // second copy of its record.
    EXPECT_EQ(o->named["Admin"].get(), a.get());
    o->remove();
    EXPECT_EQ(o->named.size(), 0u);
    EXPECT_EQ(o->named.value(), -1);
    // The link was not committed before the owner was removed, yet its row still goes into the
    // queue of removed rows.
    EXPECT_EQ(o->named.removedRows().size(), 1u);
}

TEST_F(CPrstLinkErrorsTest, ARefreshMergesStoredRowsWithoutDeletingAnything) {
    int32_t key = -1;
    {
        OwnerPtr o = newOwner();
        key = o->id().simpleID().pk();
        ItemPtr a = newItem("a");
        ItemPtr b = newItem("b");
        o->named.insert("x", a);
        o->named.insert("y", b);
        o->ordered.insert(1u, a);
        o->commit(kPrstArgument, kPrstDBMode);
    }
    OwnerPtr o = owner(key);
    // These two calls read the collections before the refresh, so that it has cached rows to merge
    // with the stored ones.
    EXPECT_EQ(o->named.exists("x"), true);
    EXPECT_EQ(o->ordered.size(), 1u);
    // Names iterate in byte order, so begin() is x and one step further is y.
    auto cachedY = o->named.begin();
    ++cachedY;
    const auto changed = cachedY.rowPtr();
    // The name is the same as before: the assignment alone marks the row as changed, and the key
    // in the collection still fits.
    changed->destNameKey = "y";  // a change in memory, not yet committed
    // Kept to compare addresses after the refresh: the untouched row must have been replaced by
    // the stored copy, the changed one must still be the same object.
    const auto unchanged = o->named.begin().rowPtr();
    // The refresh goes through the owner and reaches both collections. A changed row wins over its
    // stored copy, an unchanged row gives way to it.
    o->refresh(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(o->named.size(), 2u);
    EXPECT_TRUE(o->named.removedRows().empty()) << "a dropped cached entry is only detached";
    EXPECT_TRUE(o->ordered.removedRows().empty());
    EXPECT_NE(o->named.begin().rowPtr().get(), unchanged.get()) << "the stored copy replaced it";
    auto kept = o->named.begin();
    ++kept;
    EXPECT_EQ(kept.rowPtr().get(), changed.get()) << "the changed row stays";
    EXPECT_EQ(o->named["x"]->name.value(), "a");
    // If the merge had queued a replaced row for deletion, or added one twice, this commit would
    // carry it to the tables and the counts below would differ from 2 and 1.
    o->commit(kPrstArgument, kPrstDBMode);
    o = OwnerPtr();
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_named_links"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_ordered_links"), 1);
}

TEST_F(CPrstLinkErrorsTest, TwoStoredRowsWithOneKeyLeaveTheLaterOneAndDeleteNeither) {
    const int32_t key = newOwner()->id().simpleID().pk();
    const int32_t a = newItem("a")->id().simpleID().pk();
    const int32_t b = newItem("b")->id().simpleID().pk();
    _setUp.reset();
    const std::string columns = "SRC_ATTR_REF, SRC_ATTR_REF_CL, DEST_ATTR_REF, DEST_ATTR_REF_CL, "
                                "SRC_ATTR_NAME, DEST_ATTR_NAME, DEST_SEQ_KEY, DEST_NAME_KEY";
    // The loop fixes the order of the rows: a is stored first and b second, both under sequence
    // number 4.
    for (const int32_t item : {a, b})
        ASSERT_EQ(isql(linkRowInsert(orderedLinks(), columns,
                                     std::to_string(key) + ", 'LinkOwner[simple]', " +
                                         std::to_string(item) +
                                         ", 'LinkItem[simple]', 'ORDERED', 'NO BILINK', 4, "
                                         "'undefined'")),
                  "");
    {
        OwnerPtr o = owner(key);
        // Both rows land on key 4 during the load, so the collection holds one element, and the
        // row read later takes the place.
        EXPECT_EQ(o->ordered.size(), 1u);
        EXPECT_EQ(o->ordered[4u]->name.value(), "b");
        // A row displaced while loading is not queued for deletion, unlike one that is replaced by
        // insert(). That is why the commit leaves two rows.
        EXPECT_TRUE(o->ordered.removedRows().empty());
        o->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM lk_ordered_links"), 2);
}

TEST_F(CPrstLinkErrorsTest, SelectionTextsArgumentsAndDescriptionsNameOnlyRegisteredNames) {
    OwnerPtr o = newOwner();
    const std::string key = std::to_string(o->id().simpleID().pk());
    Ordered& ordered = o->ordered;
    // The owner is the source side of this link, so the clause selects on the SRC columns. The
    // groups collection below sees the owner as the destination and selects on DEST_ATTR_NAME and
    // BI_DEST_REF.
    EXPECT_EQ(ordered._whereClause(), "(lk_ordered_links.SRC_ATTR_NAME = 'ORDERED' AND "
                                      "lk_ordered_links.SRC_ATTR_REF = " + key + ")");
    EXPECT_EQ(ordered._selectTag(), "link2many.src.ref_name");
    // The arguments carry the same two values as the clause above, here without quotes or table
    // prefix.
    const CStringMap arguments = ordered._selectArgs();
    EXPECT_EQ(arguments.get("SRC_ATTR_NAME"), "ORDERED");
    EXPECT_EQ(arguments.get("SRC_ATTR_REF"), key);
    EXPECT_EQ(o->groups._whereClause(), "(lk_bi_links.DEST_ATTR_NAME = 'GROUPS' AND "
                                        "lk_bi_links.BI_DEST_REF = " + key + ")");
    EXPECT_EQ(o->groups._selectTag(), "bilink.dest.ref_name");
    std::string tables;
    // The first name goes into an empty list without a comma. A second call appends the table
    // again, since the list is not searched for duplicates.
    ordered.addConstraint(tables);
    EXPECT_EQ(tables, "lk_ordered_links");
    ordered.addConstraint(tables);
    EXPECT_EQ(tables, "lk_ordered_links,lk_ordered_links");
    EXPECT_EQ(ordered.describeKeys(), "SRC_ATTR_REF=lk_owner\n");

    ordered.insert(2u, newItem("a"));
    o->commit(kPrstArgument, kPrstDBMode);
    // The commit also writes the selection clause into the owner's own record, in the column named
    // after the collection plus _SC.
    EXPECT_EQ(o->id().simpleID().record()->get("ORDERED_SC"), ordered._whereClause());
    const std::string text = ordered.describe();
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("Attributes of the CPrstLinkByIndexAttr<SRC_CLASS,REF_CLASS>::ORDERED\n",
                         0),
              0u);
    size_t lines = 0;
    // Counts the lines indented by two blanks. Stepping on by one character is enough, because the
    // next match needs a newline of its own.
    for (size_t at = text.find("\n  "); at != std::string::npos; at = text.find("\n  ", at + 1))
        ++lines;
    EXPECT_GE(lines, 2u) << text;

    // Names that reach SQL texts are plain names.
    for (const char* column : {"A B", "X'--", "", "1A"}) {
        // Each name breaks the rule in its own way: a blank inside, a quote that would end an SQL
        // text, no letter at all, a digit in front.
        SCOPED_TRACE(column);
        expectFailure<CPrstException<3>>(
            [&] {
                Ordered bad(column, ownerTable(),
                            CPrstID(CPrstNames::link2OrderedMany(), 0,
                                    CPrstSimpleID(orderedLinks(), -1)),
                            o.get(), orderedLinks(), "");
            },
            std::string("Cannot use '") + column + "' as a link column or table name.",
            "A name is a letter or '_' followed by letters, digits and '_'.");
    }
    // A refused name must not leave an attribute registered with the owner, so the check has to
    // come before the registration.
    EXPECT_FALSE(o->hasAttr(CPrstUserBase::_attrKey(ownerTable(), "A B")));
}

} // namespace
