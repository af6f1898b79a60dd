// class_a/oodb/tests/CDBNumericContextTest.cpp
#include "class_a/oodb/CDBNumericContext.h"
#include "class_a/oodb/CDBDataPtr.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/tests/EngineFixture.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using qel::CDBException;
using qel::CDBFieldType;
using qel::CDBNumericContext;
using qel::CDBResultClone;
using qel::CException;
using namespace qel::test;

// Drives a cursor over numeric keys against an engine whose answers the tests script: the status
// members decide how a call ends, and called() shows what reached the table. Status 0 means
// success. Status 2 means nothing was found, which seek() and next() report as a plain result
// while record and range lookups throw. Other statuses become warnings that name the key. The
// context also remembers its current key and position between calls.
class NumericContext : public qel::test::EngineFixture {
protected:
    NumericContext()
        : key(&engine, "PK", CDBFieldType::dbTypeLong(), "42"),
          data(tableShowing("T", {&key}), true, nullptr) {}

    // Checks what these failures have in common, their reason, severity and reporting method, and
    // returns the exception for further checks.
    CDBException<14> failure(const std::function<void()>& call, const std::string& message) {
        auto e = expectFailure<CDBException<14>>(call, message, "No such record.");
        EXPECT_EQ(e.severity(), CException::Warning);
        EXPECT_EQ(e.method(), "CDBNumericContext::_reportError");
        return e;
    }

    // Must be declared before data, whose table is built over the address of this field.
    MemoryField key;
    qel::CDBDataPtr data;
};

TEST_F(NumericContext, SeekingAKeyNotThereAnswersFalse) {
    CDBNumericContext context("TAG_PRIM", "PK", 5);
    engine.seekStatuses = {2};
    EXPECT_FALSE(context.seek(data, 0, 0));
    // A miss leaves the wanted key in the context.
    EXPECT_EQ(context.state(), 5);
    EXPECT_TRUE(engine.called("table.selectIndex TAG_PRIM 0"));
    EXPECT_TRUE(engine.called("table.seekKey 5.000000"));
    engine.seekStatuses = {0};
    EXPECT_TRUE(context.seek(data, 0, 0));
    engine.rowDeleted = true;
    EXPECT_FALSE(context.seek(data, 0, 0)); // a deleted row is not reached
}

TEST_F(NumericContext, OtherStatusesAreWarningsWithTheKey) {
    CDBNumericContext context("TAG_PRIM", "PK", 5);
    engine.seekStatuses = {7};
    auto e = failure([&] { context.seek(data, 0, 0); }, "Error while seeking on key 5.");
    // The message keeps its placeholder apart from the key filled into it.
    EXPECT_EQ(e.message().format(), "Error while seeking on key %1.");
    engine.seekStatuses = {7};
    failure([&] { context.seekFrom(data, 0, 0); }, "Error while seeking on key 5.");
    EXPECT_TRUE(engine.called("table.seekKeyFrom 5.000000"));
}

TEST_F(NumericContext, SeekingARecordNeedsItsKey) {
    CDBNumericContext context;
    CDBResultClone record(static_cast<qel::CDBResultPrototype*>(nullptr));
    record.setPrimaryKey(8);
    engine.seekStatuses = {2};
    // Status 2 is an error here, since a given record is expected to exist. The context has no key
    // of its own, so the 8 comes from the record.
    failure([&] { context.seekRecord(data, record); }, "Unable to find record with key 8.");
    engine.seekStatuses = {0};
    EXPECT_TRUE(context.seekRecord(data, record));
    engine.seekStatuses = {3};
    failure([&] { context.seekRecordFrom(data, record); }, "Error while seeking on key 8.");
}

TEST_F(NumericContext, WithoutAKeyItPositionsAndReadsTheKeyBack) {
    struct Case {
        const char* text;
        int32_t key;
    };
    // The key text is read with C number prefixes: 0x10 is hexadecimal and gives 16, and 010 is
    // octal and gives 8.
    for (const Case& c : {Case{"42", 42}, Case{"0x10", 16}, Case{"010", 8}}) {
        SCOPED_TRACE(c.text);
        key.text = c.text;
        CDBNumericContext context;
        // -1 stands for no key, which makes seek() move to a record and take over the key found
        // there.
        EXPECT_EQ(context.state(), -1);
        EXPECT_TRUE(context.seek(data, 0, 0));
        EXPECT_EQ(context.state(), c.key);
        EXPECT_EQ(context.position(), 77);
    }
    // The key is read back also when the positioning failed.
    key.text = "9";
    CDBNumericContext context;
    engine.moveStatuses = {5};
    // The message names 9, the key just read back, and not the -1 the context started with.
    failure([&] { context.seek(data, 0, 0); }, "Error while seeking on key 9.");
    EXPECT_EQ(context.state(), 9);
    EXPECT_EQ(context.position(), 77);
}

TEST_F(NumericContext, NextMovesOnOrAnswersZero) {
    CDBNumericContext context("TAG_PRIM", "PK", 3);
    engine.moveStatuses = {2};
    // Running out of records gives 0 and leaves the key at 3.
    EXPECT_EQ(context.next(data, true), 0);
    EXPECT_EQ(context.state(), 3);
    key.text = "4";
    EXPECT_EQ(context.next(data, false), 1);
    // After a successful move the key is read from the field, hence 4.
    EXPECT_EQ(context.state(), 4);
    // next() leaves the position unset, unlike a seek without a key.
    EXPECT_EQ(context.position(), -1);
    engine.moveStatuses = {6};
    failure([&] { context.next(data, false); }, "Error while seeking on key 4.");
}

TEST_F(NumericContext, RangesBetweenTwoRecords) {
    CDBNumericContext context;
    CDBResultClone low(static_cast<qel::CDBResultPrototype*>(nullptr));
    CDBResultClone high(static_cast<qel::CDBResultPrototype*>(nullptr));
    low.setPrimaryKey(3);
    high.setPrimaryKey(9);
    // Both bounds are the primary keys of the records, 3 and 9; the context needs no key for this.
    EXPECT_TRUE(context.selectRangeOf(data, "A", "B", low, high));
    EXPECT_TRUE(engine.called("table.selectRange A=3,B=9"));
    // An empty range throws, with a text of its own that differs from the one for other statuses.
    engine.rangeStatus = 2;
    failure([&] { context.selectRangeOf(data, "A", "B", low, high); },
            "No records exist within range <3,9>.");
    engine.rangeStatus = 4;
    failure([&] { context.selectRangeOf(data, "A", "B", low, high); },
            "A database error occurred while searching for range <3,9>.");
}

TEST(CDBNumericContext, ConstructorsAndClones) {
    CDBNumericContext plain;
    EXPECT_EQ(plain.keyColumn(), "PK");
    EXPECT_EQ(plain.tag(), "TAG_PRIM");
    // The clone keeps column and tag but takes the new key and starts without a position.
    std::unique_ptr<CDBNumericContext> clone(plain.cloneWithValue(7));
    EXPECT_EQ(clone->keyColumn(), "PK");
    EXPECT_EQ(clone->tag(), "TAG_PRIM");
    EXPECT_EQ(clone->state(), 7);
    EXPECT_EQ(clone->position(), -1);
    CDBResultClone record(static_cast<qel::CDBResultPrototype*>(nullptr));
    record.setPrimaryKey(12);
    CDBNumericContext fromRecord(record);
    EXPECT_EQ(fromRecord.state(), 12);
    fromRecord.setPosition(4);
    CDBNumericContext copy(fromRecord);
    // Unlike cloneWithValue(), the copy constructor keeps the position.
    EXPECT_EQ(copy.position(), 4);
    EXPECT_EQ(copy.state(), 12);
}

} // namespace
