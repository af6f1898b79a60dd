// class_a/oodb_persistence/tests/CPrstUserBasePostConstructionTest.cpp
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

/// A multi-level class whose attributes are all on the top level; its session knows the base
/// level's proxy all the same.
class TopOnly : public CPrstUserBase {
public:
    TopOnly(CPrstController* controller, const CPrstID& id) : CPrstUserBase(controller, id, true) {
        // Makes the base level known without an attribute in that table. The tests below need
        // this, because the top record's BASE_REF leads to prst_base.
        _ensureProxy(baseTable());
    }
    void string(const std::string&) override {}
    std::string string() const override { return std::string(); }
    void load() override {}
    std::string tableName() const override { return "TopOnly"; }
    TestAttr<std::string> topName{this, topTable(), "TOP_NAME", CDBFieldType::dbTypeString(), ""};
};

class PostConstructionTest : public PersistenceTest {
protected:
    void SetUp() override {
        addScriptedPlugin();
        setUpPersistence();
        // Cleared after the set-up, because the tests compare the whole list of calls and the
        // whole journal; entries left by the set-up would make them fail.
        facade->calls.clear();
        attributeJournal().clear();
    }
    // Takes record pointers, so a test can keep its own pointer and later compare it with the
    // record the object holds.
    static CDBRecordBatch batchOf(std::initializer_list<CDBClonePtr> records) {
        CDBRecordBatch batch;
        for (const CDBClonePtr& record : records)
            batch.push_back(record);
        return batch;
    }
    /// A stored top-level record that refers to the base level's key.
    static CDBClonePtr storedTop(int32_t pk, const std::string& baseKey) {
        // The base key is passed as text so that a test can also store something that is no valid
        // key, such as "x". BASE_REF_CL is left unset.
        CDBClonePtr top = testRecord(topTable(), pk);
        (*top)["TOP_NAME"] = "stored top";
        (*top)["TOP_COUNT"] = "12";
        (*top)["BASE_REF"] = baseKey;
        return top;
    }
    static CDBClonePtr storedBase(int32_t pk) {
        CDBClonePtr base = testRecord(baseTable(), pk);
        (*base)["BASE_NAME"] = "stored base";
        (*base)["EXPIRES"] = "4102444800";
        return base;
    }
    /// An id of the test class that holds only its top-level record.
    static CPrstID topOnlyId(const CDBClonePtr& top, const std::string& name = "TopOnly") {
        // The id has no level for prst_base even when the record's BASE_REF names one. The tests
        // that use this helper are about how that gap is filled or reported.
        return CPrstID(name, 1, CPrstSimpleID(topTable(), top->primaryKey(), top));
    }
};

TEST_F(PostConstructionTest, ANewObjectCreatesTheRecordsOfEveryLevel) {
    for (const bool persistent : {true, false}) {
        SCOPED_TRACE(persistent);
        // The list is compared whole in each round, so the calls of the round before must go.
        facade->calls.clear();
        TestThing thing(context.get(), -1, persistent);
        thing._postConstruction(1);
        // One call creates the records of both levels. The negated flag prints as a digit: a
        // persistent object gives transient=0, the other transient=1.
        EXPECT_EQ(facade->calls, (std::vector<std::string>{
                                     "createTraverse prst_top FAST_SELECT_PK 1 3 transient=" +
                                     std::to_string(!persistent)}));
        // Stops the test here on failure, since the records are dereferenced below.
        ASSERT_TRUE(thing.id().hasAllRecords());
        const CDBClonePtr top = thing.id().recordOf(topTable());
        const CDBClonePtr base = thing.id().recordOf(baseTable());
        // The two new records are joined through the record held by the foreign key. The column
        // text still reads "0", so the text alone does not show the link.
        EXPECT_EQ(top->foreignKeys()->find("BASE_REF").record(), base);
        EXPECT_EQ(top->get("BASE_REF"), "0");
        EXPECT_EQ(top->get("BASE_REF_CL"), "TestThing");
        EXPECT_EQ(thing.topCount.value, 0) << "the null marker reads as 0";
    }
}

TEST_F(PostConstructionTest, AStoredObjectSelectsItsLevelsAndReadsItsAttributes) {
    // The scripted answer has to be queued before _postConstruction() asks for it.
    facade->batches.push_back(batchOf({storedTop(7, "3"), storedBase(3)}));
    TestThing thing(context.get(), 7);
    thing._postConstruction(0);
    EXPECT_EQ(facade->calls,
              (std::vector<std::string>{"selectTraverse prst_top prst_top 6 3 asc PK -1..-1 50 "
                                        "where=T.PK = 7 constraint= tag=FAST_SELECT_PK"}));
    // Only the top key 7 was given to the constructor; the base key 3 comes from the fetched
    // records.
    EXPECT_EQ(thing.id()[baseTable()].pk(), 3);
    EXPECT_EQ(thing.topName.value, "stored top");
    EXPECT_EQ(thing.topCount.value, 12);
    EXPECT_EQ(thing.baseName.value, "stored base");
    // The value is larger than a signed 32-bit integer can hold, so reading the column through a
    // narrower type would show here.
    EXPECT_EQ(thing.expires.value.value(), 4102444800);
    // The order matters as much as the entries: all four attributes are refreshed before the first
    // one is loaded, so during a load the others already have their values.
    EXPECT_EQ(attributeJournal(),
              (std::vector<std::string>{"BASE_NAME refresh 2 6", "EXPIRES refresh 2 6",
                                        "TOP_COUNT refresh 2 6", "TOP_NAME refresh 2 6",
                                        "BASE_NAME load 3 2", "EXPIRES load 3 2",
                                        "TOP_COUNT load 3 2", "TOP_NAME load 3 2"}));
    const CDBClonePtr top = thing.id().recordOf(topTable());
    EXPECT_EQ(top->foreignKeys()->find("BASE_REF").record(), thing.id().recordOf(baseTable()));
    EXPECT_FALSE(top->foreignKeys()->find("BASE_REF").isStale());
}

TEST_F(PostConstructionTest, MissingLevelRecordsFailTheObject) {
    facade->batches.push_back(batchOf({storedTop(7, "3")}));
    TestThing thing(context.get(), 7);
    // Only prst_base is missing, yet the message lists both tables, because it names what the
    // class requires and not what was absent.
    const auto e = expectFailure<CPrstException<15>>(
        [&] { thing._postConstruction(0); },
        "Failed to create enough clones to instantiate an object of type 'TestThing'.",
        "This object requires prototype clones for 'prst_base, prst_top'.");
    EXPECT_EQ(e.method(), "CPrstUserBase::_postConstruction");
    EXPECT_EQ(e.file(), "class_a/oodb_persistence/CPrstUserBase.cpp");
    EXPECT_EQ(e.object(), &thing);
    EXPECT_TRUE(thing.id().recordOf(topTable()).isValid()) << "what was fetched stays";
}

TEST_F(PostConstructionTest, ASimpleClassMustKeepItsAttributesInItsOneTable) {
    // Even with a record for each table.
    facade->batches.push_back(batchOf({testRecord(simpleTable(), 0), testRecord(baseTable(), 0)}));
    // The last argument gives this object an attribute in prst_base as well. Records for both
    // tables are queued, so the failure comes from the tables that the attributes refer to and not
    // from a lack of records.
    TestSimple wrong(context.get(), -1, true);
    expectFailure<CPrstException<5>>(
        [&] { wrong._postConstruction(1); },
        "Unable to initialize persistent object of type 'TestSimple'.",
        "Simple persistent class illegally refers to prototype 'prst_base, prst_simple'.");
    TestSimple right(context.get());
    right._postConstruction(1);
    EXPECT_TRUE(right.id().hasAllRecords());
}

TEST_F(PostConstructionTest, ATopOnlyIdentityKeepsTheLevelsOfTheAttributesAndLoadsThemByKey) {
    // As a select of the top table alone hands it over: the base record comes by its key.
    TestThing thing(context.get());
    CDBClonePtr top = storedTop(7, "3");
    // Only the base record is queued, as the top record already travels in the id.
    facade->batches.push_back(batchOf({storedBase(3)}));
    facade->calls.clear();
    // Called without _postConstruction(), so setID() itself has to add the missing level: it reads
    // "3" from BASE_REF, gets that record and links it to the foreign key.
    thing.setID(nullptr, 0, topOnlyId(top, "TestThing"));
    ASSERT_TRUE(thing.id().hasPrototype(baseTable()));
    EXPECT_EQ(thing.id()[baseTable()].pk(), 3);
    EXPECT_TRUE(thing.id().hasAllRecords());
    EXPECT_EQ(top->foreignKeys()->find("BASE_REF").record(), thing.id().recordOf(baseTable()));
    // A traversing select would read the top record again, although it is already there.
    for (const std::string& call : facade->calls)
        EXPECT_EQ(call.find("selectTraverse"), std::string::npos) << call;
}

TEST_F(PostConstructionTest, ALevelKeyThatNamesNoRecordFailsTheObject) {
    TestThing thing(context.get());
    CDBClonePtr top = storedTop(7, "3");
    // An empty batch stands for a key without a row; the message then reports 0 matches for key 3.
    facade->batches.push_back(CDBRecordBatch());
    expectFailure<CDBException<14>>(
        [&] { thing.setID(nullptr, 0, topOnlyId(top, "TestThing")); },
        "Cannot create persistent object instance.",
        "Database inconsistency with 0 matches for <prst_base,3>.");
    // The level can still be asked for its record after the failure, but the record is not valid.
    EXPECT_FALSE(thing.id().recordOf(baseTable()).isValid());
}

TEST_F(PostConstructionTest, ATopLevelRecordReferringToAnotherKeyIsRewrittenToTheLevelsRecord) {
    // Two sources disagree on purpose: the top record and its foreign key point to base key 4,
    // while the id built below has a level with key 3. The level of the id wins, so the foreign
    // key gets that record and the column changes from "4" to "3".
    CDBClonePtr top = storedTop(7, "4");
    CDBClonePtr stale = storedBase(4);
    top->foreignKeys()->find("BASE_REF").setRecord(stale);
    CDBClonePtr base = storedBase(3);
    CPrstID id("TestThing", 1, CPrstSimpleID(topTable(), 7, top));
    id.addLevel(baseTable(), CPrstSimpleID(baseTable(), 3, base));
    TestThing thing(meta->controller(), id);
    thing._postConstruction(0);
    EXPECT_TRUE(facade->calls.empty()) << "every record is there";
    EXPECT_EQ(top->foreignKeys()->find("BASE_REF").record(), base);
    EXPECT_EQ(top->get("BASE_REF"), "3");
    EXPECT_EQ(top->get("BASE_REF_CL"), "") << "no class level was registered for it";
}

TEST_F(PostConstructionTest, ALevelOnlyTheForeignKeyHoldsBecomesALevelOfTheId) {
    CDBClonePtr top = storedTop(7, "3");
    CDBClonePtr base = storedBase(3);
    // The record is already attached to the foreign key, so no batch is queued. The level of the
    // id is filled from it, key included.
    top->foreignKeys()->find("BASE_REF").setRecord(base);
    TopOnly object(meta->controller(), topOnlyId(top));
    object._postConstruction(0);
    EXPECT_EQ(object.id()[baseTable()].record(), base);
    EXPECT_EQ(object.id()[baseTable()].pk(), 3);
}

TEST_F(PostConstructionTest, AReferencedLevelNeitherHeldNorResolvedIsFetchedByItsKey) {
    CDBClonePtr top = storedTop(7, "3");
    CDBClonePtr base = storedBase(3);
    facade->batches.push_back(batchOf({base}));
    TopOnly object(meta->controller(), topOnlyId(top));
    object._postConstruction(0);
    // The level is fetched by its primary key in a single-table select, not by a traversal from
    // the top table. The record goes to the foreign key only, unlike in the test before, where the
    // id gained a level.
    EXPECT_EQ(facade->calls,
              (std::vector<std::string>{"fastSelect SELECT_WITH_PRIMARY_KEY 6 2 prst_base 3 "
                                        "args=PK=3"}));
    EXPECT_EQ(top->foreignKeys()->find("BASE_REF").record(), base);
    EXPECT_FALSE(object.id().hasPrototype(baseTable())) << "the id itself is not changed";
}

TEST_F(PostConstructionTest, AReferencedLevelThatCannotBeFoundFailsTheForeignKeys) {
    // No batch is queued, so even the well-formed "3" finds nothing. The other texts, from "-1" to
    // the null marker of a number column, must end in the same failure.
    for (const char* key : {"3", "-1", "x", "03", "0", "[__DB_TYPE_LONG__]"}) {
        SCOPED_TRACE(key);
        CDBClonePtr top = storedTop(7, key);
        TopOnly object(meta->controller(), topOnlyId(top));
        const auto e = expectFailure<CPrstException<5>>(
            [&] { object._postConstruction(0); },
            "Failed to find clone 'prst_base.BASE_REF' when initializating foreign keys.",
            "No such clone.");
        // The failure is raised in the step that resolves foreign keys, so it carries that
        // method's name and code 5, not the code 15 used for missing level records.
        EXPECT_EQ(e.method(), "CPrstUserBase::_updateMetaEntry");
    }
}

TEST_F(PostConstructionTest, SetIDWithFlagZeroClearsTheDirtyFlagsFirst) {
    TestThing first(context.get());
    first._postConstruction(1);
    for (const int32_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        // A new object for each flag, because setID() changes both the value and the dirty state.
        TestThing thing(context.get());
        thing.topName.set("typed");
        EXPECT_TRUE(thing.setID(nullptr, flag, first.id()));
        // With flag 0 the typed value loses its dirty mark and is replaced by the column's text,
        // here the null marker of a new record. With flag 1 it stays dirty and keeps "typed".
        EXPECT_EQ(thing.topName.isDirty(), flag != 0);
        EXPECT_EQ(thing.topName.value, flag != 0 ? "typed" : "[__DB_TYPE_STRING__]");
        // Whatever the flag, both objects end up with the same top record.
        EXPECT_EQ(thing.id().recordOf(topTable()), first.id().recordOf(topTable()));
    }
}

TEST_F(PostConstructionTest, AFactoryInstanceRefreshesWithoutCascadingAndKeepsItsCascadeFlags) {
    TestThing thing(context.get());
    // One attribute has its cascade switched off beforehand, to show that _postConstruction()
    // keeps each attribute's own setting and does not simply switch all of them on at the end.
    thing.topName.setCascade(false);
    thing.setInstanceMode(0);
    thing._postConstruction(1);
    // The flag was down during the refresh and is up again afterwards, so the lowering lasts only
    // for the refresh.
    EXPECT_FALSE(thing.topCount.cascadeAtRefresh);
    EXPECT_TRUE(thing.topCount.cascade());
    EXPECT_TRUE(thing.topCount.flag2());
    EXPECT_FALSE(thing.topName.cascade());

    // The counterpart without setInstanceMode(0): here the refresh does run with the cascade on.
    TestThing plain(context.get());
    plain._postConstruction(1);
    EXPECT_TRUE(plain.topCount.cascadeAtRefresh);
}

TEST_F(PostConstructionTest, AnInternalObjectIsNotToldToLoad) {
    TestThing thing(context.get());
    // Has to be set before _postConstruction(), which is where the attributes would be told to
    // load.
    thing.setInternal(true);
    thing._postConstruction(1);
    for (const std::string& line : attributeJournal())
        EXPECT_EQ(line.find(" load "), std::string::npos) << line;
}

TEST_F(PostConstructionTest, ADatabaseFailureIsReportedOnceAndThrownOn) {
    // Makes the scripted facade refuse this one call, so creating the records fails as a database
    // error.
    facade->refused.insert("createTraverse");
    TestThing thing(context.get());
    const auto e = expectFailure<CDBException<14>>([&] { thing._postConstruction(1); },
                                                   "Cannot create new database records.",
                                                   "Unable to create a new nested record in "
                                                   "table 'prst_top'.");
    // Exactly one entry is expected, with the detail in parentheses after the message. A second
    // report on the way out would make the list longer.
    EXPECT_EQ(reported(), (std::vector<std::string>{"Cannot create new database records. (Unable "
                                                    "to create a new nested record in table "
                                                    "'prst_top'.)"}));
    // A persistence failure is not a database failure: it is thrown without a report.
    _master.exceptionFacade()->clear();
    facade->refused.clear();
    // The refusal is lifted and the base record left out, so this time the object fails for lack
    // of a level and not through the database.
    facade->batches.push_back(batchOf({storedTop(7, "3")}));
    TestThing missing(context.get(), 7);
    EXPECT_THROW(missing._postConstruction(0), CPrstException<15>);
    // Holds only because the reports of the first half were cleared above.
    EXPECT_TRUE(reported().empty());
}

} // namespace
