// class_a/oodb/tests/CDBForeignKeyMapTest.cpp
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBForeignKeyClassMap.h"
#include "class_a/oodb/CDBForeignKeyMap.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using qel::test::expectFailure;

namespace {

// Checks how the foreign keys of a record are described, cached and counted. A class map describes
// the key columns, build() derives from it one value per column in the record's own key map, and
// each value can then cache the record it points to. A value starts out stale and refuses access
// through the arrow until it is marked fresh. The later tests cover reference counts of shared
// records and who deletes the key descriptions.
struct LeaseTable : ::testing::Test {
    // The fixture sets POOL_ID and NAME but not HOST_ID, so the tests can tell a column that
    // build() resets from one it fills in and one it leaves alone.
    LeaseTable() : record(new CDBResultClone("LEASE", nullptr, nullptr)) {
        // A class map built without arguments owns its keys, so nothing here deletes them.
        classes.insert("POOL_ID", new CDBForeignKeyClass("POOL_ID", "PK", "POOL"));
        classes.insert("HOST_ID", new CDBForeignKeyClass("HOST_ID", "PK", "HOST"));
        (*record)["POOL_ID"] = "17";
        (*record)["NAME"] = "n";
    }
    CDBForeignKeyMap& keys() { return *record->foreignKeys(); }

    // Declared before the record so that it is destroyed after it: the key values in the record
    // point at key classes that this map owns.
    CDBForeignKeyClassMap classes;
    CDBClonePtr record;
};

} // namespace

TEST_F(LeaseTable, BuildingSetsEveryKeyColumnToMinusOne) {
    keys().build(classes, *record);
    EXPECT_EQ(record->get("POOL_ID"), "-1");
    EXPECT_EQ(record->get("HOST_ID"), "-1");
    EXPECT_EQ(record->get("NAME"), "n");
    ASSERT_EQ(keys().size(), 2u);
    auto it = keys().begin();
    // Values come in column order, not in the order of insertion, which was POOL_ID first.
    EXPECT_EQ(it->first, "HOST_ID");
    EXPECT_EQ((++it)->first, "POOL_ID");
    for (const auto& entry : keys()) {
        EXPECT_TRUE(entry.second.isStale());
        EXPECT_FALSE(entry.second.record().isValid());
        // The value refers to the class map's own key object, so the class map has to outlive the
        // values built from it.
        EXPECT_EQ(entry.second.keyClass(), classes.find(entry.first));
    }
}

TEST_F(LeaseTable, BuildingTwiceKeepsTheValuesAndResetsTheColumns) {
    keys().build(classes, *record);
    CDBClonePtr pool(new CDBResultClone("POOL", nullptr, nullptr));
    keys().find("POOL_ID").setRecord(pool);
    keys().find("POOL_ID").setStale(false);
    (*record)["POOL_ID"] = "5";
    // A second build keeps the cached record and its fresh mark, but still sets the column from 5
    // back to -1.
    keys().build(classes, *record);
    EXPECT_EQ(keys().size(), 2u);
    EXPECT_EQ(keys().lookup("POOL_ID").record(), pool);
    EXPECT_FALSE(keys().lookup("POOL_ID").isStale());
    EXPECT_EQ(record->get("POOL_ID"), "-1");
}

TEST_F(LeaseTable, AStaleValueRefusesItsRecord) {
    keys().build(classes, *record);
    const CDBForeignKeyValue& value = keys().find("POOL_ID");
    // record() may be called on a stale value; only the arrow operator checks the mark.
    EXPECT_FALSE(value.record().isValid());
    const auto e = expectFailure<CDBException<15>>(
        [&] { (void)value.operator->(); },
        "Unable to reference foreign key 'POOL_ID' pointing to <POOL,PK>.",
        "Cached pointer is invalid.");
    EXPECT_EQ(e.method(), "CDBForeignKeyValue::operator->");
    EXPECT_EQ(e.object(), &value);
    keys().setAllStale(false);
    // The stale mark alone decides: a fresh value without a record gives a null pointer instead of
    // throwing, so callers still have to check for null.
    EXPECT_EQ(keys().find("POOL_ID").operator->(), nullptr);
    CDBClonePtr pool(new CDBResultClone("POOL", nullptr, nullptr));
    keys().find("POOL_ID").setRecord(pool);
    EXPECT_EQ(keys().find("POOL_ID")->tableName(), "POOL");
    keys().setAllStale(true);
    EXPECT_TRUE(keys().find("HOST_ID").isStale());
}

TEST_F(LeaseTable, MissingColumnsFailAndChangeNothing) {
    keys().build(classes, *record);
    // Columns compare exactly, so the lower case name is not found.
    auto e = expectFailure<CDBException<14>>([&] { keys().find("pool_id"); },
                                             "Unable to find foreign key value for attribute 'pool_id'.",
                                             "No such attribute.");
    EXPECT_EQ(e.method(), "CDBForeignKeyMap::find");
    EXPECT_EQ(e.file(), "class_a/oodb/CDBForeignKeyMap.cpp");
    expectFailure<CDBException<14>>([&] { keys().lookup("NAME"); },
                                    "Unable to find foreign key value for attribute 'NAME'.",
                                    "No such attribute.");
    e = expectFailure<CDBException<14>>([&] { keys().remove("X"); },
                                        "Failed to remove foreign key value attribute 'X'.",
                                        "No such attribute.");
    EXPECT_EQ(e.method(), "CDBForeignKeyMap::remove");
    EXPECT_EQ(keys().size(), 2u);
    keys().remove("HOST_ID");
    EXPECT_EQ(keys().size(), 1u);
}

TEST_F(LeaseTable, InsertKeepsAnExistingValue) {
    CDBClonePtr first(new CDBResultClone("POOL", nullptr, nullptr));
    CDBClonePtr second(new CDBResultClone("POOL", nullptr, nullptr));
    EXPECT_TRUE(keys().insert("POOL_ID", CDBForeignKeyValue(classes.find("POOL_ID"), first)));
    EXPECT_FALSE(keys().insert("POOL_ID", CDBForeignKeyValue(classes.find("POOL_ID"), second)));
    EXPECT_EQ(keys().find("POOL_ID").record(), first);
    // The refused value has let go of its record, leaving only the local pointer. The first record
    // is held by its local pointer and by the map.
    EXPECT_EQ(second->refCount(), 1);
    EXPECT_EQ(first->refCount(), 2);
}

TEST(CDBForeignKeyValue, CopiesShareTheRecordAndSetRecordCountsOnce) {
    CDBClonePtr target(new CDBResultClone("POOL", nullptr, nullptr));
    CDBForeignKeyValue value(nullptr, target);
    EXPECT_EQ(target->refCount(), 2);
    // Setting the record that is already held must leave the count at 2.
    value.setRecord(target);
    EXPECT_EQ(target->refCount(), 2);
    {
        CDBForeignKeyValue copy(value);
        EXPECT_EQ(target->refCount(), 3);
        CDBForeignKeyValue other(nullptr);
        // Made fresh so that the assignment below visibly copies the stale mark along with the
        // record.
        other.setStale(false);
        other = copy;
        EXPECT_TRUE(other.isStale());
        // The four holders are target, value, copy and other.
        EXPECT_EQ(target->refCount(), 4);
        // Self-assignment must neither drop the record nor count it twice.
        other = other;
        EXPECT_EQ(target->refCount(), 4);
    }
    EXPECT_EQ(target->refCount(), 2);
    CDBForeignKeyMap map;
    map.insert("A", value);
    const CDBForeignKeyMap copied(map);
    // The map's entry and its copy in the second map each add one to the two holders outside.
    EXPECT_EQ(target->refCount(), 4);
}

TEST(CDBForeignKeyClassMap, KeepsTargetsInStepWithTheKeys) {
    CDBForeignKeyClassMap map;
    map.insert("A_ID", new CDBForeignKeyClass("A_ID", "PK", "POOL"));
    map.insert("B_ID", new CDBForeignKeyClass("B_ID", "PK", "POOL"));
    map.insert("C_ID", new CDBForeignKeyClass("C_ID", "PK", "HOST"));
    EXPECT_TRUE(map.hasTarget("POOL") && map.hasTarget("HOST"));
    // remove() hands the key over to the caller, who has to delete it.
    std::unique_ptr<CDBForeignKeyClass> a(map.remove("A_ID"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->targetColumn(), "PK");
    // B_ID still points to POOL, so the target goes only with the last key that uses it.
    EXPECT_TRUE(map.hasTarget("POOL"));
    std::unique_ptr<CDBForeignKeyClass> b(map.remove("B_ID"));
    EXPECT_FALSE(map.hasTarget("POOL"));
    EXPECT_FALSE(map.isTargetUsed("POOL"));
    EXPECT_EQ(map.remove("B_ID"), nullptr);
    EXPECT_EQ(map.find("c_id"), nullptr) << "columns compare exactly";
    // Replacing a key deletes the old one in an owning map and updates the targets.
    map.insert("C_ID", new CDBForeignKeyClass("C_ID", "PK", "SUBNET"));
    EXPECT_FALSE(map.hasTarget("HOST"));
    EXPECT_TRUE(map.hasTarget("SUBNET"));
    // Self-assignment must not delete the keys it is about to copy.
    map = map;
    EXPECT_EQ(map.size(), 1u);
    CDBForeignKeyClassMap copy(map);
    // Copying an owning map makes new key objects, since two owners of one key would both delete
    // it.
    EXPECT_NE(copy.find("C_ID"), map.find("C_ID"));
    EXPECT_EQ(copy.find("C_ID")->prototype(), "SUBNET");
    CDBForeignKeyClassMap assigned;
    assigned.insert("X", new CDBForeignKeyClass("X", "PK", "OLD"));
    assigned = map;
    EXPECT_EQ(assigned.size(), 1u);
    EXPECT_FALSE(assigned.hasTarget("OLD"));
    assigned.deleteKeys();
    EXPECT_EQ(assigned.size(), 0u);
    EXPECT_FALSE(assigned.hasTarget("SUBNET"));
}

TEST(CDBForeignKeyClassMap, ASharedMapLeavesItsKeys) {
    CDBForeignKeyClass key("A_ID", "PK", "POOL");
    {
        // The argument makes this map a sharing one. Its key lives on the stack, so neither the
        // map nor its copy may delete it, and the key is read again after both are gone.
        CDBForeignKeyClassMap shared(1);
        shared.insert("A_ID", &key);
        const CDBForeignKeyClassMap copy(shared);
        EXPECT_EQ(copy.find("A_ID"), &key);
    }
    EXPECT_EQ(key.column(), "A_ID");
}

TEST(CDBForeignKeyValue, AHolderMovesToARecordKeptOnlyByItsOldRecord) {
    CDBClonePtr head(new CDBResultClone("LEASE", nullptr, nullptr));
    CDBResultClone* pool = new CDBResultClone("POOL", nullptr, nullptr);
    head->foreignKeys()->insert("POOL_ID", CDBForeignKeyValue(nullptr, CDBClonePtr(pool)));
    EXPECT_EQ(pool->refCount(), 1);
    // At this point only the lease's key value keeps the pool alive. The pointer must therefore
    // count itself on the pool before releasing the lease, taking the count from 1 to 2 and back
    // to 1. In the reverse order the pool would be destroyed together with the lease.
    head.reset(pool); // the lease goes, the pool stays with its new holder
    EXPECT_EQ(head.get(), pool);
    EXPECT_EQ(pool->refCount(), 1);
    EXPECT_EQ(pool->tableName(), "POOL");
}
