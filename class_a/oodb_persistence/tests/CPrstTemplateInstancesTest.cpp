// class_a/oodb_persistence/tests/CPrstTemplateInstancesTest.cpp
// The checklist of the persistence templates: each one instantiated whole (every member
// compiled) for the persistent classes of this tree, and the behaviours the instances share.
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CExpression.h"
#include "class_a/oodb_persistence/CFirstClassObject.h"
#include "class_a/oodb_persistence/CFirstClassObject.inl"
#include "class_a/oodb_persistence/CIPrstFactory.h"
#include "class_a/oodb_persistence/CIPrstUserClassPeersPtr.h"
#include "class_a/oodb_persistence/CIPrstUserClassPrototype.h"
#include "class_a/oodb_persistence/COIDTranslator.h"
#include "class_a/oodb_persistence/CPrstAttr.inl"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstFKAttr.h"
#include "class_a/oodb_persistence/CPrstRefAttr.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/oodb_persistence/CPrstBiLink2ManyAttr.h"
#include "class_a/oodb_persistence/CPrstBiLink2OrderedMany.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.inl"
#include "class_a/oodb_persistence/CPrstBiLinkMany2Many.h"
#include "class_a/oodb_persistence/CPrstLink2Many.h"
#include "class_a/oodb_persistence/CPrstLink2ManyAttr.h"
#include "class_a/oodb_persistence/CPrstLink2OrderedMany.h"
#include "class_a/oodb_persistence/CPrstLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstLinkByName.h"
#include "class_a/oodb_persistence/CPrstLinkByNameAttr.h"
#include "class_a/oodb_persistence/CPrstLinkIterator.h"
#include "class_a/oodb_persistence/CPrstLinkUserClassPtr.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/oodb_persistence/tests/LinkFirebirdSupport.h"
#include "class_a/oodb_persistence/tests/ObjectFirebirdTest.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qel {

using test::LinkGroup;
using test::LinkItem;
using test::LinkOwner;
using test::TestHolder;
using test::TestOwner;
using test::TestPart;

// The object bases.
template class CIPersistentObject<TestPart>;
// An explicit instantiation also compiles members that no test calls, so an error in a seldom used
// one stops the build here. It needs the member definitions in sight, hence the .inl includes, and
// the same instance may be explicitly instantiated only once in the whole program.
template class CIPersistentObject<TestOwner>;
template class CIPersistentObject<TestHolder>;
template class CFirstClassObject<TestOwner>;
template class CFirstClassObject<TestHolder>;

// Prototypes, factories and pointers.
template class CIPrstUserClassPrototype<TestOwner>;
template class CIPrstUserClassPrototype<TestPart>;
template class CPrstUserClassPrototype<TestOwner, TestOwner>;
template class CPrstUserClassPrototype<TestPart, TestPart>;
template class CPrstUserClassFactory<TestOwner>;
template class CPrstUserClassFactory<TestPart>;
template class CIPrstFactory<TestOwner>;
template class CIPrstUserClassPeersPtr<TestOwner>;
template class CPrstUserClassPtr<TestOwner>;
template class CPrstUserClassPtr<TestPart>;
template class CPrstUserClassPtrList<TestOwner, TestOwner>;
// Instantiating the enclosing list class does not instantiate its member templates, so the nested
// pointer needs a line of its own.
template class CPrstUserClassPtrList<TestOwner, TestOwner>::CSecurityStrategyPtr<TestOwner>;

// Attributes.
// An expression has no default value: the attribute is declared with one, so only the members
// that form needs are compiled.
template CPrstAttr<CExpression>::CPrstAttr(const std::string&, const std::string&,
                                           const std::string&, const CExpression&,
                                           CPrstUserBase*);
// Each member named singly must match its declaration exactly. A changed signature in the class
// has to be repeated here, or the line no longer compiles.
template void CPrstAttr<CExpression>::unregister();
template CPrstAttr<CExpression>& CPrstAttr<CExpression>::operator=(const CExpression&);
template CPrstAttr<CExpression>& CPrstAttr<CExpression>::operator=(const CPrstAttr&);
// The common value types are instantiated whole in CPrstAttr.cpp.
template class CPrstFKAttr<TestHolder, TestPart>;
template class CPrstRefAttr<TestHolder, TestPart>;

// Link rows, link attributes and their iterators.
template class CPrstLink2Many<LinkOwner, LinkItem>;
template class CPrstLink2OrderedMany<LinkOwner, LinkItem>;
template class CPrstLinkByName<LinkOwner, LinkItem>;
template class CPrstBiLinkMany2Many<LinkOwner, LinkGroup>;
template class CPrstBiLink2OrderedMany<LinkOwner, LinkGroup>;
template class CPrstLinkUserClassPtr<LinkOwner>;
#if !defined(__clang__) || __clang_major__ >= 16
// Clang before 16 also instantiates the members whose constraints this pointer fails.
template class CPrstRefAttr<CPrstLink2Many<LinkOwner, LinkItem>, LinkOwner, 0,
                            CPrstLinkUserClassPtr<LinkOwner>>;
#endif
// This instance stands outside the compiler check above, so older Clang versions compile it too.
template class CPrstRefAttr<CPrstLink2Many<LinkOwner, LinkItem>, LinkItem, 0,
                            CPrstUserClassPtr<LinkItem>>;
template class CPrstLink2ManyAttr<LinkOwner, LinkItem>;
template class CPrstLinkByIndexAttr<LinkOwner, LinkItem>;
template class CPrstLinkByNameAttr<LinkOwner, LinkItem>;
// The next two lines instantiate one link template from both of its ends: the classes change
// places and the last argument goes from 1 to 0. A change to the template's parameters has to be
// made in both.
template class CPrstBiLinkByIndexAttr<LinkOwner, LinkGroup, CPrstBiLink2OrderedMany, 1>;
template class CPrstBiLinkByIndexAttr<LinkGroup, LinkOwner, CPrstBiLink2OrderedMany, 0>;
template class CPrstLinkIterator<
    CPrstLink2OrderedMany<LinkOwner, LinkItem>,
    CPrstKeyedLinkAttr<LinkOwner, LinkItem, CPrstLink2OrderedMany<LinkOwner, LinkItem>,
                       uint32_t>::IteratorColl<CPrstLink2OrderedMany<LinkOwner, LinkItem>>>;

// Errors and translation.
template class CPrstException<11>;
template class COIDTranslator<TestOwner, TestOwner>;

} // namespace qel

using namespace qel;
using namespace qel::test;

namespace {

/// A query whose first page asks for one more page.
class TopUpQuery : public CIQuery {
public:
    TopUpQuery() : CIQuery(1, "owners") { setPageSize(3); }
    bool restartWhenExhausted() override { return false; }
    std::string whereText() override { return "T.AMOUNT > 0"; }
    CPrstSelectArgs arguments() override { return CPrstSelectArgs(); }
    // Notes the row count of each call, so a test can see how often the position was set and for
    // how many rows.
    void setPosition(int32_t rows, int32_t) override { pages.push_back(rows); }
    void onNoRows() override {}
    void afterNoRows() override {}
    // With a page size of 3, two rows ask for more and three do not. The page size is read at the
    // time of the call, so a later setPageSize() changes the answer.
    bool wantMore(int32_t rows) override { return rows < pageSize(); }
    void onStart() override {}
    std::vector<int32_t> pages;
};

using CPrstTemplateInstancesTest = ObjectFirebirdTest;

TEST_F(CPrstTemplateInstancesTest, AQueryThatWantsMoreGetsBothBatchesInOneList) {
    std::vector<int32_t> keys;
    // The keys are kept in the order of storing, and the lists expected below index into them, so
    // the checks also fix the order in which rows come back.
    for (int32_t i = 1; i <= 4; ++i)
        keys.push_back(stored("owner", i));
    closeSetUps();
    TopUpQuery q;
    // The first batch is one row short of the page (a page size of 1 at the database).
    q.setPageSize(1);
    // A plain select with a limit of one row gives the first key alone, which is the starting
    // point for comparing the joined list below.
    auto first = owners().select(q.whereText(), q.arguments(), q.mode(), 0, 1);
    ASSERT_EQ(keysOf(std::move(first)), (std::vector<int32_t>{keys[0]}));
    q.setPageSize(3);
    // Three of the four owners fit the page, so the list must hold exactly the first three keys,
    // in order and without a repeat.
    EXPECT_EQ(keysOf(owners().query(q)), (std::vector<int32_t>{keys[0], keys[1], keys[2]}));
    // One entry with the value 3 means that the position was set once for the whole list, not once
    // for each batch.
    EXPECT_EQ(q.pages, (std::vector<int32_t>{3}));
    // Continues with the same query object, so it has to follow query(). Only the fourth key is
    // left; a wrong position would repeat a row or lose one.
    EXPECT_EQ(keysOf(owners().queryNext(q, -1)), (std::vector<int32_t>{keys[3]}));
}

TEST_F(CPrstTemplateInstancesTest, APointerToANeverStoredObjectNamesNoRecord) {
    TestOwner* fresh = owners().createNew(nullptr);
    CPrstUserClassPtr<TestOwner> pointer(setUp().root.get(), fresh);
    // The object exists in memory, but nothing has been committed, so the pointer has no record to
    // name yet.
    EXPECT_FALSE(pointer._hasRecord());
    pointer->commit(kPrstArgument, kPrstDBMode);
    // Built from the id alone, without the object. This works only after the commit, because the
    // id then names a stored record.
    const CPrstUserClassPtr<TestOwner> stored(setUp().root.get(), pointer->id(), false);
    EXPECT_TRUE(stored._hasRecord());
}

/// A record class whose NAME column holds an expression.
class RuleOwner : public CIPersistentObject<RuleOwner> {
public:
    // The default "[1]" is built with the caller's evaluator, so the attribute holds an expression
    // tied to that evaluator before any column is read.
    RuleOwner(CPrstContext* context, CExpEval* evaluator)
        : CIPersistentObject(context, "RuleOwner", false, objectOwnerTable(), objectOwnerTable(), true),
          rule("NAME", CDBFieldType::dbTypeString(), objectOwnerTable(), CExpression(evaluator, "[1]"),
               this) {}
    /// The stored one of the key.
    RuleOwner(CPrstContext* context, CExpEval* evaluator, int32_t key)
        : CIPersistentObject(context, CPrstID("RuleOwner", 0, CPrstSimpleID(objectOwnerTable(), key)),
                             objectOwnerTable(), true),
          rule("NAME", CDBFieldType::dbTypeString(), objectOwnerTable(), CExpression(evaluator, "[1]"),
               this) {}
    // Text given to the object is ignored; the tests change the rule only through the attribute.
    void string(const std::string&) override {}
    std::string string() const override { return describe(); }
    std::string levelClassName() const override { return "RuleOwner"; }
    // Both forms return null, so this class serves only for objects that a test constructs
    // directly. It must not be given to code that expects to get new instances from it.
    RuleOwner* _newInstance(const CPrstID&, bool) override { return nullptr; }
    RuleOwner* _newInstance(bool) override { return nullptr; }

    CPrstAttr<CExpression> rule;
};

TEST_F(CPrstTemplateInstancesTest, AnExpressionAttributeKeepsItsEvaluatorThroughTheDatabase) {
    // Declared before the owners, so it is destroyed after them; their expressions are made with a
    // pointer to it.
    CExpEval evaluator(nullptr);
    RuleOwner owner(&setUp().context, &evaluator);
    owner._postConstruction(1);
    owner.rule = CExpression(&evaluator, "[2 + 3]");
    owner.commit(kPrstArgument, kPrstDBMode);
    // Changes the value after the commit so that the rollback has something to undo. The result
    // must be the committed "[2 + 3]", neither this "[4]" nor the default "[1]".
    owner.rule = CExpression(&evaluator, "[4]");
    owner.rollback(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(owner.rule.value().text(), "[2 + 3]");
    // The key is copied out as a plain number while the first set-up is still open, since the
    // second owner is built from it after the closing.
    const int32_t key = owner.id().simpleID().pk();
    closeSetUps();
    // A column without a value reads as the empty text.
    EXPECT_EQ(isql("UPDATE prst_owner SET NAME = NULL; COMMIT;"), "");
    RuleOwner stored(&setUp().context, &evaluator, key);
    // The id is passed as a copy, so that the argument does not alias the id being set. No
    // _postConstruction() call is made for this object; setID() is the step before its column is
    // checked.
    stored.setID(nullptr, 0, CPrstID(stored.id()));
    // The empty text has to replace the default "[1]" given in the constructor, so a NULL column
    // is not the same as an attribute left unread.
    EXPECT_EQ(stored.rule.value().text(), "");
    // A plain string brings no evaluator with it, so the assignment changes the text of the
    // expression already in the attribute.
    stored.rule.value() = std::string("[7]");
    EXPECT_EQ(stored.rule.value().text(), "[7]");
}

using CPrstTemplateLinkInstancesTest = LinkFirebirdTest;

TEST_F(CPrstTemplateLinkInstancesTest, ACollectionIsNeverSetFromText) {
    // Only the key is kept from the stored owner. The owner used below is loaded again by that
    // key, so the collection belongs to an object read from the database.
    const int32_t key =
        storedObject<LinkOwner>(session(), "LinkOwner", qel::test::ownerTable(), "o")
            ->id()
            .simpleID()
            .pk();
    OwnerPtr owner = loadedObject<LinkOwner>(session(), "LinkOwner", qel::test::ownerTable(), key);
    // Gives the collection one entry at index 1, so the checks after the failure can tell an
    // untouched collection from an emptied one.
    owner->ordered.insert(1, storedObject<LinkItem>(session(), "LinkItem", itemTable(), "a"));
    // The text names index 2, which is not in the collection. Had it been applied even in part
    // before the exception, the size or the entry at index 1 would show it.
    const auto e = expectFailure<CPrstException<15>>(
        [&] { owner->ordered.string("2=b"); }, "Cannot deserialize persistent collections.",
        "Operation not supported.");
    // The reported name is fixed text with the template's parameter names, not the classes of this
    // instance.
    EXPECT_EQ(e.method(), "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::string");
    EXPECT_EQ(owner->ordered.size(), 1u) << "the collection stays as it was";
    EXPECT_TRUE(owner->ordered.exists(1));
}

} // namespace
