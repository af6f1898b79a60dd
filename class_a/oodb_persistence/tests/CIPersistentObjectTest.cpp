// class_a/oodb_persistence/tests/CIPersistentObjectTest.cpp
// The typed object base on a scripted facade: what each operation asks of the factory and
// what it hands back.
#include "class_a/oodb_persistence/CIPersistentObject.inl"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/tests/ObjectStatements.h"
#include "class_a/oodb_persistence/tests/support/ObjectTestClasses.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

/// A single-level class of prst_simple on the typed base.
class SimpleObject : public CIPersistentObject<SimpleObject> {
public:
    SimpleObject(CPrstContext* context, const CPrstID& id, bool persistent)
        : CIPersistentObject(context, id, simpleTable(), persistent) {}
    explicit SimpleObject(CPrstContext* context, bool persistent = true)
        : CIPersistentObject(context, "SimpleObject", false, simpleTable(), simpleTable(),
                             persistent) {}

    void string(const std::string&) override {}
    std::string string() const override { return describe(); }
    std::string levelClassName() const override { return "SimpleObject"; }
    SimpleObject* _newInstance(const CPrstID& id, bool persistent) override {
        ++instances;
        auto* made = new SimpleObject(context(), id, persistent);
        made->setInstanceMode(instanceMode());
        return made;
    }
    SimpleObject* _newInstance(bool persistent) override {
        ++instances;
        return new SimpleObject(context(), persistent);
    }

    CPrstAttr<std::string> name{"NAME", CDBFieldType::dbTypeString(), simpleTable(), this};
    int instances = 0;
};

/// A query that journals what the object base tells it.
class JournalQuery : public CIQuery {
public:
    JournalQuery() : CIQuery(1, "all") { setPageSize(3); }
    bool restartWhenExhausted() override { return restart; }
    std::string whereText() override { return "T.NAME > ''"; }
    CPrstSelectArgs arguments() override { return CPrstSelectArgs(); }
    void setPosition(int32_t rows, int32_t lastKey) override {
        journal.push_back("position " + std::to_string(rows) + " " + std::to_string(lastKey));
    }
    void onNoRows() override { journal.push_back("no rows"); }
    void afterNoRows() override { journal.push_back("after no rows"); }
    bool wantMore(int32_t rows) override {
        journal.push_back("want more " + std::to_string(rows));
        return more;
    }
    void onStart() override { journal.push_back("start"); }

    std::vector<std::string> journal;
    bool restart = false;
    bool more = false;
};

class CIPersistentObjectTest : public PersistenceTest {
protected:
    void SetUp() override {
        _dir.write("sql_statements.spec", objectStatements());
        addScriptedPlugin();
        setUpPersistence();
        CPrstUserClassFactory<SimpleObject>(root.get()).registerPrototype<SimpleObject>(
            "SimpleObject");
        object = std::make_unique<SimpleObject>(context.get());
    }
    void TearDown() override {
        object.reset();
        PersistenceTest::TearDown();
    }
    /// A batch of stored prst_simple records with these keys.
    static CDBRecordBatch records(std::initializer_list<int32_t> keys) {
        CDBRecordBatch batch;
        for (int32_t key : keys) {
            CDBClonePtr record = testRecord(simpleTable(), key);
            record->set("NAME", "n" + std::to_string(key));
            record->setLoaded(true);
            batch.push_back(record);
        }
        return batch;
    }

    std::unique_ptr<SimpleObject> object;
};

using Keys = std::vector<int32_t>;

TEST_F(CIPersistentObjectTest, StockSelectionsRunTheirStatementsAndKeepTheFirstObject) {
    struct Case {
        const char* name;
        std::function<SimpleObject*(SimpleObject&)> run;
        const char* call;
    };
    const Case cases[] = {
        {"first", [](SimpleObject& o) { return o.selectFirst(kPrstDBMode); },
         "fastSelect SELECT_PK_LOWER_BOUND"},
        {"last", [](SimpleObject& o) { return o.selectLast(2); },
         "fastSelect SELECT_PK_UPPER_BOUND"},
        {"by key", [](SimpleObject& o) { return o.selectByKey(7, kPrstDBMode); },
         "fastSelect SELECT_WITH_PRIMARY_KEY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        facade->calls.clear();
        facade->batches.push_back(records({7, 8}));
        std::unique_ptr<SimpleObject> found(c.run(*object));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->id().simpleID().pk(), 7) << "the first; the second is freed";
        EXPECT_EQ(found->name.value(), "n7");
        EXPECT_EQ(found->id().name(), "SimpleObject");
        EXPECT_EQ(found->instanceMode(), 0);
        const auto calls = facade->callsOf(c.call);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_NE(calls[0].find(" 50 prst_simple"), std::string::npos) << calls[0];
        if (std::string(c.name) == "by key") {
            EXPECT_NE(calls[0].find("args=PK=7"), std::string::npos) << calls[0];
        }
        // Nothing found: no object.
        EXPECT_EQ(c.run(*object), nullptr);
    }
    EXPECT_EQ(object->id().simpleID().pk(), -1) << "the object asked stays as it was";
}

TEST_F(CIPersistentObjectTest, FastSelectsHandTheirInstanceModeToTheObjectsTheyMake) {
    facade->batches.push_back(records({1, 2, 3}));
    SimpleObject::ObjectListPtr list;
    try {
        list = object->selectAllGeneric(10, 4, kPrstDBMode);
    } catch (CException& e) {
        FAIL() << e.text();
    }
    EXPECT_EQ(object->instanceMode(), 4);
    ASSERT_EQ(list->size(), 3u);
    for (SimpleObject* o : *list)
        EXPECT_EQ(o->instanceMode(), 4);
    EXPECT_EQ(keysOf(std::move(list)), (Keys{1, 2, 3}));
    const auto calls = facade->callsOf("fastSelect generic.all");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find(" 10 prst_simple"), std::string::npos) << calls[0];

    facade->batches.push_back(records({4}));
    EXPECT_EQ(keysOf(object->fastSelectNext(5)), (Keys{4}));
    EXPECT_EQ(facade->callsOf("fastSelectNext").size(), 1u);
}

TEST_F(CIPersistentObjectTest, SelectsCountAndPageThroughThePrototype) {
    facade->batches.push_back(records({1, 2}));
    EXPECT_EQ(keysOf(object->select("T.NAME = 'x'", CPrstSelectArgs(), kPrstDBMode, 0, 2)),
              (Keys{1, 2}));
    facade->batches.push_back(records({3}));
    EXPECT_EQ(keysOf(object->selectNext(2)), (Keys{3}));
    EXPECT_TRUE(keysOf(object->selectNext(2)).empty());
    const auto selects = facade->callsOf("select ");
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_NE(selects[0].find("where=(T.NAME = 'x') AND (T.PK >= 0)"), std::string::npos)
        << selects[0];
    EXPECT_EQ(facade->callsOf("selectNext").size(), 2u);
    // The scripted facade answers a count with no rows.
    expectFailure([&] { object->selectCount("", "", kPrstDBMode, 0); },
                  "Cannot retrieve number of rows in table 'prst_simple'.",
                  "The operation failed.");
}

TEST_F(CIPersistentObjectTest, LoadBuildsTheIdentityAndCreateNewStartsInInstanceMode0) {
    object->setInstanceMode(3);
    facade->batches.push_back(records({5}));
    std::unique_ptr<SimpleObject> loaded;
    try {
        loaded.reset(object->load(5));
    } catch (CException& e) {
        FAIL() << e.text();
    }
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded.get(), object.get());
    EXPECT_EQ(loaded->id().name(), "SimpleObject");
    EXPECT_FALSE(loaded->id().isMultiLevel());
    EXPECT_EQ(loaded->id().simpleID().pk(), 5);
    EXPECT_EQ(loaded->name.value(), "n5");
    EXPECT_EQ(loaded->instanceMode(), 3) << "made from the object asked";
    EXPECT_EQ(object->id().simpleID().pk(), -1);
    EXPECT_EQ(object->instances, 1);

    // A key no record has: the prototype refuses and the instance made for it is freed.
    expectFailure([&] { object->load(6); }, "Cannot create persistent object instance.",
                  "Database inconsistency with 0 matches for <prst_simple,6>.");
    EXPECT_EQ(object->instances, 2);

    SimpleObject given(context.get());
    EXPECT_EQ(object->loadByID(CPrstID("SimpleObject", 0, CPrstSimpleID(simpleTable(), -1)),
                               &given),
              &given);
    EXPECT_EQ(object->instances, 2) << "a target is filled, nothing is made";
}

TEST_F(CIPersistentObjectTest, ANameWithoutPrototypeIsRefusedByTheFactory) {
    SimpleObject stray(context.get(), CPrstID("NoSuchClass", 0, CPrstSimpleID(simpleTable(), -1)),
                       true);
    expectFailure<CPrstException<14>>([&] { stray.selectFirst(kPrstDBMode); },
                                      "Unable to find a factory for type 'NoSuchClass'.",
                                      "No such factory.");
    expectFailure<CPrstException<14>>([&] { stray.createNew(nullptr); },
                                      "Unable to find a factory for type 'NoSuchClass'.",
                                      "No such factory.");
    EXPECT_EQ(stray.instances, 1) << "made, refused and freed";
}

TEST_F(CIPersistentObjectTest, QueriesPageTopUpAndRestart) {
    JournalQuery q;
    q.more = true;
    facade->batches.push_back(records({1, 2}));
    facade->batches.push_back(records({3}));
    EXPECT_EQ(keysOf(object->queryNext(q, -1)), (Keys{1, 2, 3})) << "not started: the first page";
    EXPECT_EQ(q.journal, (std::vector<std::string>{"start", "position 2 2", "want more 2",
                                                   "position 1 3"}));
    EXPECT_TRUE(q.isStarted());
    const auto next = facade->callsOf("selectNext");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NE(next[0].find(" 1 prst_simple"), std::string::npos) << "the rest of the page";

    // Exhausted: an empty page, or the first page again when the query restarts.
    q.journal.clear();
    q.more = false;
    EXPECT_TRUE(keysOf(object->queryNext(q, 3)).empty());
    q.restart = true;
    facade->batches.push_back(CDBRecordBatch());
    facade->batches.push_back(records({1}));
    EXPECT_EQ(keysOf(object->queryNext(q, 3)), (Keys{1}));
    EXPECT_EQ(q.journal, (std::vector<std::string>{"start", "position 1 1", "want more 1"}));

    JournalQuery empty;
    EXPECT_TRUE(keysOf(object->query(empty)).empty());
    EXPECT_EQ(empty.journal,
              (std::vector<std::string>{"start", "no rows", "after no rows", "want more 0"}));
}

TEST_F(CIPersistentObjectTest, AFullFirstPageIsNotToppedUp) {
    JournalQuery q;
    q.more = true;
    q.setPageSize(2);
    facade->batches.push_back(records({1, 2, 3}));
    EXPECT_EQ(keysOf(object->query(q)), (Keys{1, 2, 3}));
    EXPECT_EQ(q.journal, (std::vector<std::string>{"start", "position 3 3", "want more 3"}));
    EXPECT_TRUE(facade->callsOf("selectNext").empty());
}

} // namespace
