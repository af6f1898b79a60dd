// class_a/oodb_persistence/tests/CPrstAttrDerivedTest.cpp
#include "class_a/oodb_persistence/CPrstAttrDerived.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include "class_a/oodb_persistence/tests/support/PrstTestClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qel;
using namespace qel::test;

namespace {

using T = CDBFieldType;

// Tests an attribute whose value comes from running a statement instead of from a column of its
// owner's record. The statement description built here names a function, and the test queues a
// record holding that name on the scripted facade, so a read of the attribute runs the statement
// and takes the number from the record. The facade's call log then shows which operations ran the
// statement and which did not.
CDBStatementSpec countSpec() {
    CDBStatementSpec spec;
    // A statement every proxy has open; the scripted facade answers it.
    spec.setName("SELECT_LARGEST_PRIMARY_KEY");
    // This name is also the column that answer() fills in; the two must stay equal for the
    // attribute to find its number.
    spec.setFunctionName("COUNT");
    return spec;
}

class CountedThing : public PrstTestClass {
public:
    CountedThing(CPrstContext* context, bool persistent)
        : PrstTestClass(context, "CountedThing", false, CPrstSimpleID(simpleTable(), -1),
                        persistent) {}

    CPrstAttr<std::string> name{"NAME", T::dbTypeString(), simpleTable(), this};
    CPrstAttrDerived<uint32_t> count{"THINGS_COUNT", T::dbTypeULong(), simpleTable(),
                                     countSpec(), this};
};

class CPrstAttrDerivedTest : public PersistenceTest {
protected:
    void SetUp() override {
        addScriptedPlugin();
        setUpPersistence();
    }
    std::unique_ptr<CountedThing> made(bool persistent = true) {
        auto thing = std::make_unique<CountedThing>(context.get(), persistent);
        // Has to wait until the object is complete: the base class constructor runs before the
        // attributes declared in CountedThing exist.
        thing->_postConstruction(1);
        return thing;
    }
    // Queues one batch, enough for one run of the statement. A further read without another call
    // finds no record.
    void answer(const std::string& count) {
        CDBRecordBatch batch;
        CDBClonePtr record = testRecord(simpleTable(), 0);
        record->set("COUNT", count);
        batch.push_back(record);
        facade->batches.push_back(batch);
    }
};

TEST_F(CPrstAttrDerivedTest, EveryReadRunsTheStatementAndTextFormsRunNone) {
    auto thing = made();
    answer("12");
    EXPECT_EQ(thing->count.value(), 12u);
    // No record: the value stays.
    EXPECT_EQ(thing->count.value(), 12u);
    // Marks the end of the log so far, because the reads above did run the statement and must not
    // be counted in the search below.
    const size_t before = facade->calls.size();
    EXPECT_EQ(thing->count.text(), "");
    thing->describeAll();
    thing->commit(0, 0);
    thing->refresh(0, 0);
    // The commit before this must not write the derived value into the owner's record, where it
    // would pass for a stored column.
    EXPECT_FALSE(thing->id().recordOf(simpleTable())->exists("THINGS_COUNT"));
    for (size_t i = before; i < facade->calls.size(); ++i)
        EXPECT_EQ(facade->calls[i].find("SELECT_LARGEST_PRIMARY_KEY"), std::string::npos) << facade->calls[i];
}

TEST_F(CPrstAttrDerivedTest, AssignmentFailsAndTransientOwnersRunNothing) {
    auto thing = made(false);
    // The log length is compared before and after the read: a transient owner must not reach the
    // database, so the value stays at its initial 0.
    const size_t before = facade->calls.size();
    EXPECT_EQ(thing->count.value(), 0u);
    EXPECT_EQ(facade->calls.size(), before);
    // The refusal must come before the value changes, which the read after it confirms by still
    // giving 0.
    expectFailure<CPrstException<3>>([&] { thing->count.value(7u); },
                                     "Unable to set persistent derived attribute.",
                                     "Invalid method.");
    EXPECT_EQ(thing->count.value(), 0u);
}

TEST_F(CPrstAttrDerivedTest, JunkCountIsRefused) {
    auto thing = made();
    // The text begins with a valid number. A parser that stopped at the first letter would accept
    // it as 12.
    answer("12abc");
    expectFailure([&] { thing->count.value(); }, "Cannot deserialize number '12abc' from text.",
                  "The text is no plain decimal number.");
}

} // namespace
