// class_a/oodb_persistence/tests/CPrstIDTest.cpp
#include "class_a/oodb_persistence/CPrstID.h"

#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultPrototype.h"
#include "class_a/oodb/tests/support/TestRecords.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// Three tables of one class: the top level and two further levels.
class CPrstIDTest : public ::testing::Test {
protected:
    // The tables differ only in name, and it is by this name that records find their level in an
    // id.
    CPrstIDTest()
        : top("POOL", nullptr, nullptr), mid("POOL_DHCP", nullptr, nullptr),
          leaf("POOL_DHCP4", nullptr, nullptr) {}

    // A new record of the table with the key; the test's counter sees its deletion.
    CDBClonePtr record(CDBResultPrototype& table, uint32_t pk) {
        // The record is given the addresses of the table and of the counter, so both must outlive
        // every holder of the record.
        CDBClonePtr r(new CountedRecord(&table, &deaths));
        r->setPrimaryKey(pk);
        return r;
    }
    // An id of the class over all three tables, without records.
    CPrstID threeLevels() {
        // The constructor takes the top level and addLevel the further ones. POOL_DHCP4 is added
        // before POOL_DHCP on purpose of order checks: iteration must return them the other way
        // round.
        CPrstID id("CPrstDHCP4Pool", 1, CPrstSimpleID("POOL", 7));
        id.addLevel("POOL_DHCP4", CPrstSimpleID("POOL_DHCP4", 9));
        id.addLevel("POOL_DHCP", CPrstSimpleID("POOL_DHCP", 8));
        return id;
    }
    // Iterating an id visits only the further levels, not the top one. Each entry reads
    // key:prototype:pk, such as "POOL_DHCP:POOL_DHCP:8", so a level stored under a wrong key would
    // be visible.
    static std::vector<std::string> levelNames(const CPrstID& id) {
        std::vector<std::string> names;
        for (const auto& [name, level] : id)
            names.push_back(name + ":" + level.prototype() + ":" + std::to_string(level.pk()));
        return names;
    }

    int deaths = 0; // before the tables: records go first
    CDBResultPrototype top;
    CDBResultPrototype mid;
    CDBResultPrototype leaf;
};

TEST_F(CPrstIDTest, SimpleIDDefaultsResetsAndCompares) {
    const CPrstSimpleID fresh;
    EXPECT_EQ(fresh.pk(), -1);
    EXPECT_EQ(fresh.prototype(), "undefined");
    EXPECT_FALSE(fresh.record().isValid());

    CPrstSimpleID a("POOL", 0);
    // The key is taken over from the record, so 0 becomes 41, while the prototype name stays.
    a.setRecord(record(top, 41));
    EXPECT_EQ(a.pk(), 41);
    EXPECT_EQ(a.prototype(), "POOL");
    CPrstSimpleID b("POOL", 41, record(top, 41));
    EXPECT_TRUE(a.equal(b)) << "records are not compared";
    EXPECT_NE(a.record(), b.record());
    EXPECT_FALSE(a.equal(CPrstSimpleID("POOL", 42)));
    EXPECT_FALSE(a.equal(CPrstSimpleID("POOL_DHCP", 41)));

    a.reset();
    EXPECT_EQ(a.pk(), -1);
    EXPECT_EQ(a.prototype(), "undefined");
    EXPECT_FALSE(a.record().isValid());
    // Only the record of a is gone; b still holds its own, so the count is 1 and not 2.
    EXPECT_EQ(deaths, 1) << "reset dropped the only holder of its record";
}

TEST_F(CPrstIDTest, SetRecordKeepsTheKeyIn32Bits) {
    CPrstSimpleID id("POOL", 3);
    id.setRecord(record(top, 4000000000u));
    // The record's key is unsigned and the id's is signed: 4000000000 wraps to 4000000000 -
    // 4294967296 = -294967296. Code that reads pk() must therefore not take every negative value
    // for "no key".
    EXPECT_EQ(id.pk(), static_cast<int32_t>(4000000000u));
    // An empty pointer is accepted and sets the key back to -1; the 3 given at construction does
    // not come back.
    id.setRecord(CDBClonePtr());
    EXPECT_EQ(id.pk(), -1);
    EXPECT_FALSE(id.record().isValid());
}

// A default id and a reset one can be told apart by name: the first has "", the second
// "undefined". The top level's prototype is "undefined" after a reset, and the further levels are
// gone.
TEST_F(CPrstIDTest, DefaultIDHasAnEmptyNameAndResetMakesItUndefined) {
    CPrstID id = threeLevels();
    EXPECT_EQ(CPrstID().name(), "");
    EXPECT_FALSE(CPrstID().isMultiLevel());
    EXPECT_TRUE(id.isMultiLevel());
    id.reset();
    EXPECT_EQ(id.name(), "undefined");
    EXPECT_FALSE(id.isMultiLevel());
    EXPECT_EQ(id.simpleID().prototype(), "undefined");
    EXPECT_TRUE(id.levels().empty());
}

TEST_F(CPrstIDTest, LevelsAreKeptInByteOrderAndAddedOnce) {
    CPrstID id = threeLevels();
    // The top level's name counts as taken too, so this call neither changes its key 7 nor adds a
    // further level. The second call likewise leaves POOL_DHCP at 8.
    id.addLevel("POOL", CPrstSimpleID("POOL", 100));
    id.addLevel("POOL_DHCP", CPrstSimpleID("POOL_DHCP", 100));
    EXPECT_EQ(id.simpleID().pk(), 7);
    // "POOL_DHCP" is a prefix of "POOL_DHCP4" and so sorts before it.
    EXPECT_EQ(levelNames(id),
              (std::vector<std::string>{"POOL_DHCP:POOL_DHCP:8", "POOL_DHCP4:POOL_DHCP4:9"}));
    EXPECT_TRUE(id.hasPrototype("POOL"));
    EXPECT_TRUE(id.hasPrototype("POOL_DHCP4"));
    EXPECT_FALSE(id.hasPrototype("pool"));
}

TEST_F(CPrstIDTest, IndexFindsEveryLevelAndNeverInserts) {
    CPrstID id = threeLevels();
    // Comparing addresses shows that the index returns the stored top level itself and not a copy,
    // which is why setPK through the index changes the id.
    EXPECT_EQ(&id["POOL"], &id.simpleID());
    EXPECT_EQ(id["POOL_DHCP"].pk(), 8);
    id["POOL_DHCP4"].setPK(19);
    EXPECT_EQ(id["POOL_DHCP4"].pk(), 19);

    CPrstID single("CPrstPool", 0, CPrstSimpleID("POOL", 1));
    EXPECT_EQ(single["POOL"].pk(), 1) << "the top level without further levels";
}

TEST_F(CPrstIDTest, IndexOfAnUnknownPrototypeThrowsAndLeavesTheIDAlone) {
    CPrstID id = threeLevels();
    // The constant reference selects the const overload of the index, so both overloads are tested
    // on the same object.
    const CPrstID& constant = id;
    const auto changing = expectFailure<CPrstException<14>>(
        [&] { id["POOL_DHCP6"]; }, "Cannot find simple id for prototype 'POOL_DHCP6'.",
        "No such id.");
    const auto reading = expectFailure<CPrstException<14>>(
        [&] { constant["undefined"]; }, "Cannot find simple id for prototype 'undefined'.",
        "No such id.");
    for (const CException& e : {changing, reading}) {
        EXPECT_EQ(e.module(), "oodb_persistence");
        EXPECT_EQ(e.method(), "CPrstID::operator[]");
        EXPECT_EQ(e.file(), "class_a/oodb_persistence/CPrstID.cpp");
        EXPECT_EQ(e.severity(), CException::Error);
        EXPECT_EQ(e.errorCode(), 0);
        EXPECT_EQ(e.object(), &id);
    }
    // Both overloads report the same method name; the differing lines show that each one throws
    // from its own place.
    EXPECT_NE(changing.line(), reading.line());
    // A failed lookup must not insert an entry, as the index of a std::map would.
    EXPECT_EQ(id.levels().size(), 2u);
    EXPECT_FALSE(id.hasPrototype("POOL_DHCP6"));
}

TEST_F(CPrstIDTest, AssignRecordsFillsEveryLevelAndReplacesTheTopLevel) {
    CPrstID id = threeLevels();
    EXPECT_FALSE(id.hasAllRecords());
    CDBRecordBatch batch;
    // The batch order is leaf, top, mid on purpose: records are matched to levels by their table,
    // not by position or by the order of the levels.
    batch.push_back(record(leaf, 90));
    batch.push_back(record(top, 70));
    batch.push_back(record(mid, 80));
    id.assignRecords(batch);
    EXPECT_TRUE(id.hasAllRecords());
    EXPECT_EQ(id.simpleID().pk(), 70);
    EXPECT_EQ(id.simpleID().record(), batch[1]);
    EXPECT_EQ(levelNames(id),
              (std::vector<std::string>{"POOL_DHCP:POOL_DHCP:80", "POOL_DHCP4:POOL_DHCP4:90"}));
    EXPECT_EQ(id.recordOf("POOL_DHCP4"), batch[0]);
    EXPECT_EQ(id.recordOf("POOL_DHCP"), batch[2]);
    EXPECT_EQ(id.recordOf("POOL"), batch[1]);
    // recordOf answers an unknown prototype with an empty pointer, whereas the index throws.
    EXPECT_FALSE(id.recordOf("POOL_DHCP6").isValid());

    // A later record of a level replaces the earlier one, which goes with its last holder.
    CDBRecordBatch again;
    again.push_back(record(mid, 81));
    // The first batch still shares the record with key 80. Once it is cleared, the id is the sole
    // holder, so replacing that record by 81 deletes it and deaths becomes 1.
    batch.clear();
    id.assignRecords(again);
    EXPECT_EQ(id["POOL_DHCP"].pk(), 81);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(id.levels().size(), 2u);
}

TEST_F(CPrstIDTest, AssignRecordsAddsMissingLevelsButNeverTheTopOne) {
    CPrstID id("CPrstDHCP4Pool", 1, CPrstSimpleID("POOL", -1));
    CDBRecordBatch batch;
    batch.push_back(record(mid, 5));
    // An empty pointer inside a batch is skipped, and the records after it are still assigned.
    batch.push_back(CDBClonePtr());
    batch.push_back(record(top, 6));
    id.assignRecords(batch);
    // The record of POOL went into the existing top level and did not appear as a further level,
    // while the missing POOL_DHCP was added.
    EXPECT_EQ(levelNames(id), (std::vector<std::string>{"POOL_DHCP:POOL_DHCP:5"}));
    EXPECT_EQ(id.simpleID().pk(), 6);
    EXPECT_TRUE(id.hasAllRecords());
    // One level without a record is enough to make the answer false, even though the top level
    // still has its own.
    id["POOL_DHCP"].setRecord(CDBClonePtr());
    EXPECT_FALSE(id.hasAllRecords());
}

TEST_F(CPrstIDTest, HasAllRecordsWithoutLevelsIsTheTopLevelsRecord) {
    CPrstID id("CPrstPool", 0, CPrstSimpleID("POOL", 1));
    EXPECT_FALSE(id.hasAllRecords());
    id.simpleID().setRecord(record(top, 1));
    EXPECT_TRUE(id.hasAllRecords());
}

TEST_F(CPrstIDTest, EqualComparesNameTopLevelAndFlagButNotTheLevels) {
    CPrstID a = threeLevels();
    // This id has no further levels and carries a record, while the other has two levels and no
    // record; neither difference counts for equality.
    CPrstID b("CPrstDHCP4Pool", 1, CPrstSimpleID("POOL", 7, record(top, 7)));
    EXPECT_TRUE(a.equal(b));
    CPrstID otherName = b;
    otherName.setName("CPrstDHCP6Pool");
    EXPECT_FALSE(a.equal(otherName));
    EXPECT_FALSE(a.equal(CPrstID("CPrstDHCP4Pool", 0, CPrstSimpleID("POOL", 7))));
    EXPECT_FALSE(a.equal(CPrstID("CPrstDHCP4Pool", 1, CPrstSimpleID("POOL", 8))));
}

TEST_F(CPrstIDTest, CopiesShareTheRecordsAndTheLastHolderDeletesEachOnce) {
    {
        CPrstID original = threeLevels();
        CDBRecordBatch batch;
        batch.push_back(record(top, 1));
        batch.push_back(record(mid, 2));
        batch.push_back(record(leaf, 3));
        original.assignRecords(batch);
        // Plain pointers let the test read the counts without becoming a holder. They are valid
        // only while some id still holds the record.
        CDBResultClone* const topRecord = batch[0].get();
        CDBResultClone* const midRecord = batch[1].get();
        batch.clear();
        EXPECT_EQ(midRecord->refCount(), 1);

        CPrstID copy(original);
        CPrstID assigned;
        assigned = copy;
        // Self-assignment must not release the records before taking them again, and must not
        // count itself twice.
        assigned = assigned;
        // The holders are original, copy and assigned. Resetting copy leaves two, and overwriting
        // original leaves only assigned, so nothing has been deleted by then.
        EXPECT_EQ(midRecord->refCount(), 3);
        EXPECT_EQ(copy.recordOf("POOL_DHCP4"), original.recordOf("POOL_DHCP4"));
        copy.reset();
        EXPECT_EQ(topRecord->refCount(), 2);
        original = CPrstID();
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(levelNames(assigned), (std::vector<std::string>{"POOL_DHCP:POOL_DHCP:2",
                                                                  "POOL_DHCP4:POOL_DHCP4:3"}));
    }
    // The end of the block destroyed assigned, the last holder; a count above 3 would mean that a
    // record was deleted twice.
    EXPECT_EQ(deaths, 3);
}

} // namespace
