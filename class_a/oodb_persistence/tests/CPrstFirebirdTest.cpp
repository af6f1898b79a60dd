// class_a/oodb_persistence/tests/CPrstFirebirdTest.cpp
// The persistence core on the host's Firebird plug-in, loaded as the host loads it; what it
// stored is read back with isql, another process.
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb_persistence/CPrstDefDBProxy.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstOID.h"
#include "class_a/oodb_persistence/CPrstSelectArgs.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/oodb_persistence/tests/support/FirebirdTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

using namespace qel;
using namespace qel::test;

namespace {

// Stores, loads, selects and deletes persistent objects in a real Firebird database and compares
// the results with what SQL finds in the tables. The script creates three tables, each with a
// sequence of the same name, and registers BASE_REF of prst_top as the foreign key to prst_base,
// so that one TestThing spans two rows. Persistence bundles everything an object needs to work,
// and the fixture builds it on first use and can drop it, so that a test can start again from the
// database alone. Objects are changed in memory first and reach the tables on commit.
const char* const kTables = R"sql(
CREATE TABLE prst_top (PK INTEGER NOT NULL PRIMARY KEY, TOP_NAME VARCHAR(64), TOP_COUNT INTEGER,
  BASE_REF INTEGER, BASE_REF_CL VARCHAR(64));
CREATE SEQUENCE prst_top;
CREATE TABLE prst_base (PK INTEGER NOT NULL PRIMARY KEY, BASE_NAME VARCHAR(64), EXPIRES BIGINT);
CREATE SEQUENCE prst_base;
ALTER SEQUENCE prst_base RESTART WITH 100;
CREATE TABLE prst_simple (PK INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(64));
CREATE SEQUENCE prst_simple;
INSERT INTO QEL_FOREIGN_KEYS VALUES ('prst_top', 'BASE_REF', 'prst_base', 'PK', 1);
COMMIT;
)sql";

/// One persistence set-up on the database: meta factory, open root session, registry and a
/// context, released in the right order.
struct Persistence {
    // The order matters: the session is opened before the proxy arguments refer to it, the factory
    // is built from those arguments, and the context gets its controller and session last, ready
    // for the first object.
    explicit Persistence(CMasterController* master)
        : meta(std::make_unique<TestMetaFactory>(master)) {
        root = meta->createSession();
        root->open(30, false);
        std::vector<CPrstProxyArgs> arguments;
        // The position in this list becomes the table's sequence number: 0 for prst_top, 1 for
        // prst_base, 2 for prst_simple.
        for (const char* table : {topTable(), baseTable(), simpleTable()})
            arguments.emplace_back(master->databasePath(), table, declaredTypes(table), root.get());
        meta->createAbstractFactory(arguments, {"TestThing", "TestSimple"}, 0, root.get());
        context.setController(meta->controller());
        context.setSession(root.get());
    }
    // The factory and its proxies are released while the session they were given is still open;
    // the session is closed after that.
    ~Persistence() {
        meta->releaseAbstractFactory();
        root->close();
    }
    // The cast to a reference throws std::bad_cast if the factory is of another type, so there is
    // no null result to check.
    CPrstAbstractFactory& roof() const {
        return dynamic_cast<CPrstAbstractFactory&>(*meta->abstractFactory());
    }
    // The lookup result is dereferenced at once, so the name must be one of the three tables
    // registered in the constructor.
    CPrstDBProxy& proxy(const std::string& table) const { return *roof().proxy(table); }
    // The factory returns an owning pointer to the base class; ownership passes to the TestThing
    // pointer. The object is given this set-up's context, so it should be gone before the set-up
    // is.
    std::unique_ptr<TestThing> create() const {
        std::unique_ptr<CPrstUserBase> made = roof().create("TestThing", &context);
        return std::unique_ptr<TestThing>(dynamic_cast<TestThing*>(made.release()));
    }
    // Works like create() but reads existing rows, and throws a CPrstException<15> when the key
    // has none.
    std::unique_ptr<TestThing> load(int32_t key) const {
        std::unique_ptr<CPrstUserBase> made = roof().load("TestThing", key, &context);
        return std::unique_ptr<TestThing>(dynamic_cast<TestThing*>(made.release()));
    }

    // Members are destroyed in reverse order: the context first, then the session, and last the
    // meta factory that created the session.
    std::unique_ptr<TestMetaFactory> meta;
    std::unique_ptr<CPrstDBSession> root;
    // Mutable because create() and load() are const and still pass on a non-const pointer to it.
    mutable CPrstContext context{nullptr};
};

class CPrstFirebirdTest : public FirebirdTest {
protected:
    CPrstFirebirdTest() : FirebirdTest(kTables) {}
    // Drops the current set-up with its session; the next setUp() call builds a new one.
    void closeSetUps() override { _setUp.reset(); }
    // Built on the first call and then reused, so objects made within a test share one session
    // until the set-up is reset.
    Persistence& setUp() {
        if (_setUp == nullptr)
            _setUp = std::make_unique<Persistence>(&_master);
        return *_setUp;
    }

    /// A committed object of the test class with these values; its two keys.
    std::pair<int32_t, int32_t> stored(const std::string& name, int32_t count) {
        auto thing = setUp().create();
        thing->topName.set(name);
        thing->topCount.set(count);
        thing->baseName.set(name + " base");
        // Adding the count gives each object its own time: count 7 is stored as 4102444807. The
        // values do not fit a signed 32-bit integer, so a narrowed column or converter would show.
        thing->expires.set(CTimeT(4102444800 + count));
        thing->commit(kPrstArgument, kPrstDBMode);
        // Read after the commit, because until then a new object's key is -1. The first is the key
        // of the top level, the second that of the base level.
        return {thing->id().simpleID().pk(), thing->id()[baseTable()].pk()};
    }

    std::unique_ptr<Persistence> _setUp;
};

TEST_F(CPrstFirebirdTest, ConnectsAndSetsUpEveryTableInListOrder) {
    Persistence& s = setUp();
    EXPECT_TRUE(s.root->hasFacade());
    EXPECT_TRUE(s.meta->controller()->hasFacade());
    EXPECT_EQ(s.proxy(topTable()).tableSequenceNumber(), 0);
    EXPECT_EQ(s.proxy(baseTable()).tableSequenceNumber(), 1);
    EXPECT_EQ(s.proxy(simpleTable()).tableSequenceNumber(), 2);
    EXPECT_EQ(s.proxy(topTable()).tableName(), "prst_top");
    // The facade reports the columns; a declared time keeps its converter on a BIGINT column.
    const auto& from = s.proxy(baseTable()).fromFunctor();
    EXPECT_EQ(from.bindings().at("EXPIRES").typeTag, CDBFieldType::dbTypeInt64());
    // The converter maps belong to CPrstDefDBProxy, hence the cast. Comparing addresses shows that
    // EXPIRES uses the time stamp converter and not the one for 64-bit integers.
    EXPECT_EQ(from.converter("EXPIRES"), dynamic_cast<CPrstDefDBProxy&>(s.proxy(baseTable()))
                                             .fromConverters()
                                             .at(CDBFieldType::dbTypeTimeStamp())
                                             .get());
    EXPECT_TRUE(reported().empty());
}

TEST_F(CPrstFirebirdTest, ANewTwoLevelObjectIsStoredWithRealKeysInItsForeignKeyColumn) {
    int32_t top = 0;
    int32_t base = 0;
    {
        auto thing = setUp().create();
        // Both levels need a record before the recordOf() results below can be dereferenced.
        ASSERT_TRUE(thing->id().hasAllRecords());
        EXPECT_TRUE(thing->id().recordOf(topTable())->isNew());
        EXPECT_TRUE(thing->id().recordOf(baseTable())->isNew());
        EXPECT_EQ(thing->id().simpleID().pk(), -1) << "a new record is none in the database yet";
        thing->topName.set("front door");
        thing->topCount.set(3);
        thing->baseName.set("hinge");
        thing->expires.set(CTimeT(4102444800));
        EXPECT_TRUE(thing->needsCommit());
        thing->commit(kPrstArgument, kPrstDBMode);
        EXPECT_FALSE(thing->needsCommit());
        top = thing->id().simpleID().pk();
        base = thing->id()[baseTable()].pk();
        EXPECT_GT(top, 0);
        EXPECT_GT(base, 0);
        // The commit has put the new base key into the top record as well. Records hold their
        // values as text, so the number is converted for the comparison.
        EXPECT_EQ(thing->id().recordOf(topTable())->get("BASE_REF"), std::to_string(base));
    }
    // The script restarts prst_base at 100, so a key taken from the sequence of prst_top by
    // mistake would be far smaller.
    EXPECT_GT(base, 100) << "the base level's own generator";
    using Rows = std::vector<std::string>;
    // The join runs through BASE_REF, so a wrong foreign key would give no row at all. Each value
    // comes back as a line of the form COLUMN=value.
    EXPECT_EQ(rows("SELECT T.PK, T.TOP_NAME, T.TOP_COUNT, T.BASE_REF, T.BASE_REF_CL, "
                   "B.PK AS B_PK, B.BASE_NAME, B.EXPIRES FROM prst_top T "
                   "JOIN prst_base B ON B.PK = T.BASE_REF"),
              (Rows{"PK=" + std::to_string(top), "TOP_NAME=front door", "TOP_COUNT=3",
                    "BASE_REF=" + std::to_string(base), "BASE_REF_CL=TestThing",
                    "B_PK=" + std::to_string(base), "BASE_NAME=hinge", "EXPIRES=4102444800"}));
}

TEST_F(CPrstFirebirdTest, AnObjectLoadedByKeySelectsEveryLevel) {
    const auto [top, base] = stored("window", 7);
    // Drops the set-up that wrote the object, so the load below runs on a new session and a new
    // registry.
    _setUp.reset();
    auto thing = setUp().load(top);
    EXPECT_EQ(thing->id().simpleID().pk(), top);
    EXPECT_EQ(thing->id()[baseTable()].pk(), base);
    EXPECT_EQ(thing->topName.value, "window");
    EXPECT_EQ(thing->topCount.value, 7);
    EXPECT_EQ(thing->baseName.value, "window base");
    EXPECT_EQ(thing->expires.value.value(), 4102444807);
    // Compares record addresses: the foreign key entry must refer to the same record object the id
    // holds for the base level, not to an equal copy.
    EXPECT_EQ(thing->id().recordOf(topTable())->foreignKeys()->find("BASE_REF").record(),
              thing->id().recordOf(baseTable()));

    // No row has a key that far beyond the single stored one. The capture copies top by name
    // because C++17 does not let a lambda capture a structured binding directly.
    expectFailure<CPrstException<15>>(
        [&, top = top] { setUp().load(top + 1000); },
        "Failed to create enough clones to instantiate an object of type 'TestThing'.",
        "This object requires prototype clones for 'prst_base, prst_top'.");
}

// The key and the all-keys bound of a select stay conditions of their own whatever the
// caller's where text says: an OR in it selects nothing beside them.
TEST_F(CPrstFirebirdTest, ASelectByKeyKeepsItsKeyWhateverTheWhereTextSays) {
    std::vector<int32_t> keys;
    for (int32_t i = 1; i <= 3; ++i)
        keys.push_back(stored("item " + std::to_string(i), i).first);
    CPrstDBProxy& top = setUp().proxy(topTable());
    struct Case {
        int32_t levels;
        const char* where;
        std::vector<std::string> names;
    };
    // Each select asks for the key of item 1. Without its own brackets, the OR in the second case
    // would let in item 3, and the 1 = 1 in the third would let in all three objects. The last
    // case adds the base levels and yields two records for the one object.
    const Case cases[] = {
        {0, "T.TOP_NAME = 'item 2' OR T.TOP_NAME = 'zz'", {}},
        {0, "T.TOP_NAME = 'item 1' OR T.TOP_NAME = 'item 3'", {"item 1"}},
        {0, "T.TOP_COUNT = 2 OR 1 = 1", {"item 1"}},
        {3, "T.TOP_COUNT = 2 OR 1 = 1", {"item 1", "item 1 base"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        CDBRecordBatch batch;
        // The limit of 10 exceeds the six records that three objects with two levels can give, so
        // rows let in by mistake would not be hidden by it.
        EXPECT_TRUE(
            top.selectByKey(keys[0], c.levels, c.where, CPrstSelectArgs(), kPrstDBMode, batch, 10));
        std::vector<std::string> names;
        // A record without TOP_NAME belongs to the base level, so its BASE_NAME is taken.
        for (const CDBClonePtr& record : batch)
            names.push_back(record->get(record->exists("TOP_NAME") ? "TOP_NAME" : "BASE_NAME"));
        EXPECT_EQ(names, c.names);
    }
    // A count by where text and the all-keys bound: "T.PK >= 0" holds beside an OR.
    EXPECT_EQ(top.selectCount(0, "T.TOP_COUNT = 2 OR T.PK < 0", "", 6), 1);
    EXPECT_TRUE(reported().empty()) << reported().front();
}

TEST_F(CPrstFirebirdTest, SelectsPageThroughCountAndRunNamedStatements) {
    std::vector<int32_t> keys;
    for (int32_t i = 1; i <= 5; ++i)
        keys.push_back(stored("item " + std::to_string(i), i).first);
    CPrstDBProxy& top = setUp().proxy(topTable());
    CDBRecordBatch batch;
    EXPECT_TRUE(top.select(0, "", CPrstSelectArgs(), kPrstDBMode, batch, 2));
    EXPECT_EQ(batch.size(), 2u);
    // selectNext() adds to the batch. Five objects in pages of two arrive as 2, 2 and 1, so the
    // last of these calls finds nothing more and still returns true.
    EXPECT_TRUE(top.selectNext(batch, 2));
    EXPECT_TRUE(top.selectNext(batch, 2));
    EXPECT_TRUE(top.selectNext(batch, 2));
    ASSERT_EQ(batch.size(), 5u);
    // The stored keys are signed and primaryKey() is compared as unsigned, hence the cast.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(batch[i]->primaryKey(), static_cast<uint32_t>(keys[i])) << "in key order";

    batch.clear();
    // Items 3, 4 and 5 match: two come with the select and the third with selectNext(), whose
    // larger limit of 5 does no harm.
    EXPECT_TRUE(top.select(0, "T.TOP_COUNT >= 3", CPrstSelectArgs(), kPrstDBMode, batch, 2));
    EXPECT_TRUE(top.selectNext(batch, 5));
    EXPECT_EQ(batch.size(), 3u);
    EXPECT_EQ(batch[0]->get("TOP_NAME"), "item 3");

    EXPECT_EQ(top.selectCount(0, "T.TOP_COUNT >= 3", "", 6), 3);
    EXPECT_EQ(top.selectCount(0, "", "", 6), 5);

    batch.clear();
    CPrstSelectArgs page;
    // The bounds count objects from zero and include both ends: 1 to 2 means items 2 and 3. With
    // their base levels that makes four records, each top record followed by its base.
    page.setLowerBound(1);
    page.setUpperBound(2);
    EXPECT_TRUE(top.select(3, "", page, kPrstDBMode, batch, 50));
    ASSERT_EQ(batch.size(), 4u) << "two objects with their base levels";
    EXPECT_EQ(batch[0]->get("TOP_NAME"), "item 2");
    EXPECT_EQ(batch[1]->get("BASE_NAME"), "item 2 base");

    batch.clear();
    CStringMap below(true);
    // The key of item 4. The comparison is strict, so items 1 to 3 are found and item 4 itself is
    // not.
    below["PK"] = std::to_string(keys[3]);
    EXPECT_TRUE(top.fastSelect("FAST_SELECT_PK_LT", below, 10, batch, kPrstDBMode, 2));
    EXPECT_EQ(batch.size(), 3u);
    batch.clear();
    EXPECT_TRUE(top.selectByKey(keys[4], 0, "", CPrstSelectArgs(), kPrstDBMode, batch, 1));
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0]->get("TOP_NAME"), "item 5");
    CDBClonePtr record;
    EXPECT_EQ(top.create(record, keys[0], kPrstDBMode)->get("TOP_NAME"), "item 1");
    // In contrast to a select, which may come back empty, create() needs exactly the record asked
    // for and throws when there is no match.
    expectFailure([&] { top.create(record, 999999, kPrstDBMode); },
                  "Cannot create persistent object instance.",
                  "Database inconsistency with 0 matches for <prst_top,999999>.");
    EXPECT_TRUE(reported().empty()) << reported().front();
}

TEST_F(CPrstFirebirdTest, RefreshReadsOtherSetUpsCommitsAndKeepsDirtyValues) {
    const int32_t key = stored("door", 1).first;
    // Loaded before the other set-up commits, so this object holds the old values until it is
    // refreshed.
    auto mine = setUp().load(key);
    {
        // Another set-up (another thread's) changes and commits the object.
        Persistence other(&_master);
        auto theirs = other.load(key);
        theirs->topName.set("gate");
        theirs->baseName.set("post");
        theirs->topCount.set(9);
        theirs->commit(kPrstArgument, kPrstDBMode);
    }
    // Makes this one value dirty before the refresh. The 9 committed by the other set-up must
    // therefore not replace it, while the two untouched names take the new values.
    mine->topCount.set(5);
    mine->refresh(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(mine->topName.value, "gate");
    EXPECT_EQ(mine->baseName.value, "post");
    EXPECT_EQ(mine->topCount.value, 5) << "a dirty value stays";
    mine->commit(kPrstArgument, kPrstDBMode);
    mine.reset();
    // The commit wrote the local 5 over the 9, and the name set by the other side is still there.
    EXPECT_EQ(rows("SELECT TOP_NAME, TOP_COUNT FROM prst_top WHERE PK = " + std::to_string(key)),
              (std::vector<std::string>{"TOP_NAME=gate", "TOP_COUNT=5"}));
}

TEST_F(CPrstFirebirdTest, RollbackDropsChangesAndRemoveDeletesEveryLevelOnCommit) {
    const auto [top, base] = stored("shed", 2);
    auto thing = setUp().load(top);
    // One change on each level, so the rollback has to reach both records.
    thing->topName.set("barn");
    thing->expires.set(CTimeT(1));
    thing->rollback(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(thing->topName.value, "shed");
    // The stored time for count 2, which is 4102444800 + 2.
    EXPECT_EQ(thing->expires.value.value(), 4102444802);
    EXPECT_FALSE(thing->isModified());

    // Just marks the object as deleted. The count stays at 1 until the commit, which then deletes
    // the rows of both levels.
    thing->remove();
    EXPECT_TRUE(thing->isDeleted());
    EXPECT_EQ(setUp().proxy(topTable()).selectCount(0, "", "", 6), 1) << "nothing written yet";
    thing->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(setUp().proxy(topTable()).selectCount(0, "", "", 6), 0);
    thing.reset();
    // RDB$DATABASE has exactly one row, so the two counts come back as a single result row. The
    // base count is limited to this object's key.
    EXPECT_EQ(rows("SELECT (SELECT COUNT(*) FROM prst_top) AS TOPS, (SELECT COUNT(*) FROM "
                   "prst_base WHERE PK = " +
                   std::to_string(base) + ") AS BASES FROM RDB$DATABASE"),
              (std::vector<std::string>{"TOPS=0", "BASES=0"}));
}

TEST_F(CPrstFirebirdTest, ASimpleObjectIsStoredAndItsSequenceRuns) {
    auto simple = std::make_unique<TestSimple>(&setUp().context);
    // The object is made directly and not through the factory, so this step has to be called by
    // hand before it is used.
    simple->_postConstruction(1);
    simple->name.set("alone");
    simple->commit(kPrstArgument, kPrstDBMode);
    const int32_t key = simple->id().simpleID().pk();
    EXPECT_GT(key, 0);
    // The commit took the key from the same sequence, so the next number follows it directly.
    EXPECT_EQ(simple->_nextSequenceNumber(), key + 1);
    // The value set counts as already used: after 100 the next number is 101.
    simple->_setSequenceNumber(100);
    EXPECT_EQ(simple->_nextSequenceNumber(), 101);
    simple.reset();
    EXPECT_EQ(rows("SELECT NAME FROM prst_simple"), (std::vector<std::string>{"NAME=alone"}));
}

TEST_F(CPrstFirebirdTest, IdsFromOutsideMoveTheSequenceOnlyForwardAndOnlyWhenValid) {
    auto simple = std::make_unique<TestSimple>(&setUp().context);
    simple->_postConstruction(1);
    simple->_setSequenceNumber(10);
    // The ids here fit (key + 100) * 16: key 5000 gives 81600 and key 20 gives 1920. The call
    // returns the id it was given, whether or not the sequence moved.
    EXPECT_EQ(CPrstOID::advanceSequence(*simple, CPrstOID::make(5000)), 81600);
    EXPECT_EQ(CPrstOID::advanceSequence(*simple, CPrstOID::make(20)), 1920) << "stays at 5001";
    // Three ways to be invalid: dropping the upper 32 bits of the first would leave 1616, the id
    // of key 1; 1600 would be key 0; and 81617 is not a multiple of 16.
    for (const int64_t refused : {int64_t{4294967296} + 1616, int64_t{1600}, int64_t{81617}})
        EXPECT_THROW(CPrstOID::advanceSequence(*simple, refused), CPrstException<11>);
    EXPECT_EQ(simple->_nextSequenceNumber(), 5002) << "refused ids moved nothing";
    EXPECT_EQ(CPrstOID::advanceSequence(*simple, CPrstOID::lastValid), CPrstOID::lastValid);
    simple.reset();
    // GEN_ID with a step of 0 reads the sequence without moving it.
    EXPECT_EQ(rows("SELECT GEN_ID(prst_simple, 0) AS SEQ FROM RDB$DATABASE"),
              (std::vector<std::string>{"SEQ=134217627"}));

    simple = std::make_unique<TestSimple>(&setUp().context);
    simple->_postConstruction(1);
    // Kept in 64 bits because the sequence has now passed the last key that fits an id. Key
    // 134217628 would give 2147483648, one more than a signed 32-bit integer can hold, so make()
    // has to refuse it.
    const int64_t next = simple->_nextSequenceNumber();
    EXPECT_GT(next, 134217627);
    expectFailure<CPrstException<11>>(
        [&] { CPrstOID::make(next); },
        "Cannot make an object id from key " + std::to_string(next) + ".",
        "The object id is outside the 32-bit range.");
}

} // namespace
