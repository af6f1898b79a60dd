// class_a/oodb/tests/CDBTransactionVisitorTest.cpp
#include "class_a/oodb/CDBTransactionVisitor.h"
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb/CDBDataPtr.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBFieldInterface.h"
#include "class_a/oodb/CDBForeignKeyMap.h"
#include "class_a/oodb/CDBRecordAccess.h"
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/oodb/CDBTransParam.h"
#include "class_a/oodb/tests/EngineFixture.h"
#include "class_a/oodb/tests/support/TestRecords.h"
#include "class_a/standard/tests/support/ExceptionSink.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qel::CDBClonePtr;
using qel::CDBException;
using qel::CDBFieldInterface;
using qel::CDBFieldType;
using qel::CDBRecordAccess;
using qel::CDBResultClone;
using namespace qel::test;

class TransactionVisitor : public qel::test::EngineFixture {
protected:
    // Each record goes both into the vector and into the prototype's cache, so a test can reach it
    // by position and the visitor by key. The vector keeps the order of the call: after cache({5,
    // 1, 3}), records[0] has key 5.
    void cache(std::initializer_list<int32_t> keys) {
        for (int32_t key : keys) {
            records.emplace_back(new CDBResultClone(&prototype, true, nullptr));
            prototype.cacheIfAbsent(key, records.back());
        }
    }
    // Declared before the vector so that it is destroyed after it, since each record is built with
    // the address of this prototype.
    MemoryPrototype prototype{"T", session()};
    std::vector<CDBClonePtr> records;
};

TEST_F(TransactionVisitor, FirstAndNextWalkThePrototypesRecords) {
    // The keys go in unsorted, and the walk returns 1, 3, 5, so the order comes from the key and
    // not from insertion.
    cache({5, 1, 3});
    MemoryVisitor visitor(&engine);
    CDBResultClone* r = visitor.first(true, prototype);
    std::vector<uint32_t> keys;
    // The loop has to compare with end() before it uses the pointer, because first() may already
    // return it, as it does for an empty prototype.
    while (r != visitor.end()) {
        keys.push_back(r->primaryKey());
        r = visitor.next(true);
    }
    EXPECT_EQ(keys, (std::vector<uint32_t>{1, 3, 5}));
    EXPECT_EQ(visitor.visitedCount(), 3);
    // Passing false ends the walk at once, although the prototype still has three records.
    EXPECT_EQ(visitor.first(false, prototype), visitor.end());
    MemoryPrototype empty("E", session());
    EXPECT_EQ(visitor.first(true, empty), visitor.end());
}

TEST_F(TransactionVisitor, TheLimitStopsTheWalkAndMarksItTruncated) {
    cache({1, 2, 3});
    MemoryVisitor visitor(&engine);
    // With three records and a limit of two, the third step returns null while key 3 is still
    // unread, and that is what sets truncated().
    visitor.setLimit(2);
    EXPECT_NE(visitor.first(true, prototype), nullptr);
    EXPECT_NE(visitor.next(true), nullptr);
    EXPECT_EQ(visitor.next(true), nullptr);
    EXPECT_TRUE(visitor.truncated());
    // At the limit with nothing left, nothing was cut.
    MemoryVisitor exact(&engine);
    exact.setLimit(3);
    exact.first(true, prototype);
    exact.next(true);
    exact.next(true);
    // The limit and the number of records are both three, so this step also returns null but cuts
    // nothing off. A null result alone does not tell the two cases apart; truncated() does.
    EXPECT_EQ(exact.next(true), nullptr);
    EXPECT_FALSE(exact.truncated());
}

TEST_F(TransactionVisitor, SomeModesAlwaysNeedRecords) {
    MemoryVisitor visitor(&engine);
    MemoryPrototype empty("E", session());
    cache({1});
    for (int32_t mode = 0; mode <= 10; ++mode) {
        visitor.setMode(mode);
        // These five modes ask for records even when the prototype already has some. The other
        // modes from 0 to 10 ask only when it is empty.
        const bool always = mode == 0 || mode == 3 || mode == 6 || mode == 7 || mode == 9;
        EXPECT_TRUE(visitor.needsRecords(empty)) << mode;
        EXPECT_EQ(visitor.needsRecords(prototype), always) << mode;
    }
}

TEST_F(TransactionVisitor, MarksCollectsAndLocksRecords) {
    cache({1, 2});
    // Plain pointers to the same records; the handles in the vector keep them alive during the
    // calls.
    std::vector<CDBResultClone*> raw = {records[0].get(), records[1].get()};
    MemoryVisitor visitor(&engine);
    visitor.markRecords(true, raw);
    EXPECT_TRUE(records[0]->isModified());
    records[1]->markDeleted();
    // Undeleting clears the deleted flag but leaves the record modified, so the change still
    // counts as one to be written.
    visitor.undeleteRecords(raw);
    EXPECT_FALSE(records[1]->isDeleted());
    EXPECT_TRUE(records[1]->isModified());

    MemoryPrototype other("U", session());
    qel::CDBRecordBatch batch;
    CDBClonePtr keyed(new CDBResultClone(&other, true, nullptr));
    keyed->setPrimaryKey(8);
    batch.push_back(keyed);
    visitor.collect(batch, other);
    // Compares addresses: collect() files the very record from the batch under its primary key, 8,
    // and does not make a copy.
    EXPECT_EQ(other.cachedRecordRaw(8), keyed.get());

    qel::CDBAccessorI* accessor = registeredTable("T");
    // Locking finds its accessor through the prototype's data pointer, so this has to be set
    // before lockRecord().
    prototype.setDataPointer(qel::CDBDataPtr(accessor, true, nullptr));
    visitor.lockRecord(*records[0]);
    EXPECT_TRUE(accessor->isOwner());
    // Unlocking returns the accessor it released, which here is the one that became owner above.
    EXPECT_EQ(visitor.unlockRecord(*records[0]), accessor);
    EXPECT_FALSE(accessor->isOwner());
}

TEST(CDBFieldInterface, DefaultsAnswerNothingAndStoresAreChecked) {
    // Built without name, type or stores. Plain getters then answer zero or empty text, while
    // anything that needs a store throws: CDBException<2> for reading and CDBException<3> for
    // writing.
    CDBFieldInterface field;
    EXPECT_EQ(field.doubleValue(), 0.0);
    EXPECT_EQ(field.intValue(), 0);
    EXPECT_EQ(field.columnText(), "");
    EXPECT_EQ(field.textValue(), "");
    EXPECT_EQ(field.typeName(), "[__DB_TYPE_UNKNOWN__]");
    EXPECT_FALSE(field.isReadable());
    EXPECT_FALSE(field.isWritable());
    auto r = expectFailure<CDBException<2>>([&] { field.getOutputDataStore(); },
                                            "Unable to read column value.",
                                            "Column has not been opened for read.");
    EXPECT_EQ(r.method(), "CDBFieldInterface::getOutputDataStore");
    expectFailure<CDBException<3>>([&] { field.getInputDataStore(); },
                                   "Unable to write column value.", "Column is read-only.");
    expectFailure<CDBException<3>>([&] { field.writeIntValue(1); }, "Unable to write column value.",
                                   "Column has no value store.");
    expectFailure<CDBException<2>>([&] { field.readTextValue(); }, "Unable to read column value.",
                                   "Column has no value store.");
    // The failed read above left no text behind in the cache.
    EXPECT_EQ(field.cachedTextValue(), "");

    int deaths = 0;
    qel::CDBLargeBlobPtr blob(new qel::test::MemoryBlob(nullptr, &deaths));
    field.setBlob(blob);
    EXPECT_EQ(deaths, 0); // the caller's copy still holds it
    blob = nullptr;
    // Dropping the caller's handle destroys the blob, which shows that the base class kept no
    // reference of its own in setBlob().
    EXPECT_EQ(deaths, 1);
}

TEST(CDBFieldInterface, ValueStoresMakeTheirDataObjectOnce) {
    // Gives each direction a result that can be recognised: read() replaces the value with 41, and
    // write() reports 0 only for the value 7 and status 9 for others.
    struct IntData : qel::CDBValueData<int32_t> {
        int32_t read() override {
            setValue(41);
            return 0;
        }
        int32_t write() override { return value() == 7 ? 0 : 9; }
    };
    struct IntStore : CDBFieldInterface::IntStore {
        // Returns a new object that the caller takes over, and records each call so that the test
        // can count them.
        qel::CDBValueData<int32_t>* make(int32_t hint) override {
            ++made;
            hints.push_back(hint);
            return new IntData();
        }
        int made = 0;
        std::vector<int32_t> hints;
    } store;
    CDBFieldInterface field("N", CDBFieldType::dbTypeLong(), 3);
    field.setIntStore(&store);
    // The first access creates the data object with 7 as the hint. The write of 8 reuses it and
    // returns its status, 9, unchanged.
    EXPECT_EQ(field.writeIntValue(7), 0);
    EXPECT_EQ(field.writeIntValue(8), 9);
    // The result is the 41 set by read(), not the 5 passed in, which is not handed to the store
    // either because the object already exists. That is why hints contains only 7.
    EXPECT_EQ(field.readIntValue(5), 41);
    EXPECT_EQ(store.made, 1);
    EXPECT_EQ(store.hints, std::vector<int32_t>{7});

    // A copy takes the links and the type only.
    int link = 0;
    field.setFirstLink(&link);
    field.setOutputStore(&link);
    // Set to something other than the default so that the check on the copy's flag can fail. The
    // field's value of 3 does the same for value().
    field.setFlag(1);
    CDBFieldInterface copy(field);
    EXPECT_EQ(copy.firstLink(), &link);
    EXPECT_TRUE(copy.isReadable());
    EXPECT_EQ(copy.type(), CDBFieldType::Long);
    EXPECT_EQ(copy.name(), "");
    EXPECT_EQ(copy.intStore(), nullptr);
    EXPECT_EQ(copy.flag(), 0);
    EXPECT_EQ(copy.value(), 0);
    EXPECT_EQ(field.value(), 3);
}

class RecordAccess : public TransactionVisitor {
protected:
    // The fields are passed as plain pointers to locals of the test, which declares them ahead of
    // the data pointer so that they outlive it.
    qel::CDBDataPtr dataWith(const std::vector<MemoryField*>& fields) {
        return qel::CDBDataPtr(tableShowing("T", fields), true, nullptr);
    }
};

TEST_F(RecordAccess, ReadingTakesTheReadableColumnsOfTheRow) {
    MemoryField pk(&engine, "PK", CDBFieldType::dbTypeLong(), "12");
    MemoryField name(&engine, "NAME", CDBFieldType::dbTypeString(), "host");
    // The last argument makes the column unreadable, so reading has to skip it and the record must
    // not even have the key.
    MemoryField hidden(&engine, "SECRET", CDBFieldType::dbTypeString(), "x", false);
    qel::CDBDataPtr data = dataWith({&pk, &name, &hidden});
    CDBResultClone record(&prototype, true, nullptr);
    // Set beforehand so that the check below shows that reading clears the flag.
    record.setModified(true);
    EXPECT_TRUE(CDBRecordAccess::read(record, data));
    EXPECT_EQ(record.get("PK"), "12");
    EXPECT_EQ(record.get("NAME"), "host");
    EXPECT_FALSE(record.exists("SECRET"));
    EXPECT_FALSE(record.isModified());
    EXPECT_TRUE(record.isLoaded());
    EXPECT_FALSE(CDBRecordAccess::checkDeleted(record, data));
    // The same call now reports the row as gone and marks the record both deleted and modified.
    // Before this line it returned false.
    engine.rowDeleted = true;
    EXPECT_TRUE(CDBRecordAccess::checkDeleted(record, data));
    EXPECT_TRUE(record.isDeleted());
    EXPECT_TRUE(record.isModified());

    MemoryVisitor visitor(&engine);
    CDBClonePtr held(new CDBResultClone(&prototype, true, nullptr));
    EXPECT_TRUE(visitor.readRecord(held, data));
    EXPECT_EQ(held->get("NAME"), "host");
}

TEST_F(RecordAccess, WritingSetsTheWritableColumnsAndTheRow) {
    MemoryField pk(&engine, "PK", CDBFieldType::dbTypeLong(), "0");
    MemoryField name(&engine, "NAME", CDBFieldType::dbTypeString(), "");
    // Readable but not writable: the record holds a value for this column, and the write must
    // leave it out.
    MemoryField fixed(&engine, "FIXED", CDBFieldType::dbTypeString(), "", true, false);
    MemoryField blob(&engine, "DATA", CDBFieldType::dbTypeBinaryBlob(), "");
    qel::CDBDataPtr data = dataWith({&pk, &name, &fixed, &blob});
    CDBResultClone record(&prototype, true, nullptr);
    record.setPrimaryKey(4294967295u); // the low 32 bits, signed
    record.set("NAME", "it's");
    record.set("FIXED", "no");
    record.set("DATA", "not as text");
    // A key with no matching column is passed over without an error.
    record.set("GONE", "no field");
    MemoryVisitor visitor(&engine);
    EXPECT_TRUE(visitor.writeRecord(record, data));
    // The unsigned key 4294967295 has all 32 bits set, which is -1 as a signed number. The name
    // below arrives with its apostrophe unchanged.
    EXPECT_EQ(engine.written["PK"], "#-1");
    EXPECT_EQ(engine.written["NAME"], "it's");
    EXPECT_EQ(engine.written.count("FIXED"), 0u);
    EXPECT_EQ(engine.written.count("DATA"), 0u);
    EXPECT_TRUE(engine.called("table.writeRecord"));

    // A non-zero status from the engine becomes an exception that carries the address of the
    // record, so a handler can tell which record failed.
    engine.writeStatus = 3;
    auto e = expectFailure<CDBException<3>>([&] { CDBRecordAccess::write(record, data); },
                                            "Failed to write table record.",
                                            "The database write failed.");
    EXPECT_EQ(e.method(), "CDBResultClone::_write");
    EXPECT_EQ(e.object(), &record);
}

TEST_F(RecordAccess, AnEngineFieldFailureIsReportedAndThrownOn) {
    struct Failing : MemoryField {
        using MemoryField::MemoryField;
        // Fails inside the column assignment with an exception number of its own, so the test can
        // tell the engine's exception from the one that a failed record write raises.
        CDBFieldInterface& assignText(const std::string&) override {
            QEL_THROW(CDBException<11>, "Failing::assignText", qel::CMessage("Engine says no."),
                      qel::CMessage("Test reason."));
        }
    } name(&engine, "NAME", CDBFieldType::dbTypeString(), "");
    qel::CDBDataPtr data = dataWith({&name});
    CDBResultClone record(&prototype, true, nullptr);
    record.set("NAME", "x");
    expectFailure<CDBException<11>>([&] { CDBRecordAccess::write(record, data); },
                                    "Engine says no.", "Test reason.");
    // The failure is reported once to the facade and also reaches the caller with its original
    // number and text.
    EXPECT_EQ(owner.exceptionFacade()->count(), 1u);
    owner.exceptionFacade()->clear();
}

TEST_F(RecordAccess, BlobColumnsTravelThroughTheRecordsBlobMap) {
    struct BlobField : MemoryField {
        using MemoryField::MemoryField;
        // Keeps only the address, for comparison. The blob itself stays alive through the record's
        // blob map.
        void setBlob(qel::CDBLargeBlobPtr blob) override { filled = blob.get(); }
        qel::CDBLargeBlob* filled = nullptr;
    } data(&engine, "DATA", CDBFieldType::dbTypeBinaryBlob(), "bytes");
    struct Writing : qel::test::MemoryBlob {
        // Notes which field it was asked to write to. When writing, the blob acts on the field;
        // when reading, the field is given the blob.
        void writeToField(CDBFieldInterface& field) override { into = &field; }
        CDBFieldInterface* into = nullptr;
    };
    qel::CDBDataPtr ptr = dataWith({&data});
    CDBResultClone plain(&prototype, true, nullptr);
    EXPECT_TRUE(CDBRecordAccess::read(plain, ptr)); // no blob map: the column is skipped
    EXPECT_FALSE(plain.exists("DATA"));

    auto blobs = std::make_unique<qel::test::MemoryBlobMap>();
    // The plain pointer is kept for the checks below, while the map holds the blob and moves into
    // the record with it.
    auto* blob = new Writing();
    blobs->set("DATA", blob);
    CDBResultClone record(&prototype, true, std::move(blobs));
    EXPECT_TRUE(CDBRecordAccess::read(record, ptr));
    EXPECT_EQ(data.filled, blob);
    EXPECT_FALSE(record.exists("DATA")); // the bytes never go into the string map
    EXPECT_TRUE(CDBRecordAccess::write(record, ptr));
    EXPECT_EQ(blob->into, &data);

    // A record whose blob map lacks the column is an error, while one with no blob map at all, as
    // above, skips the column silently.
    CDBResultClone without(&prototype, true, std::make_unique<qel::test::MemoryBlobMap>());
    expectFailure<CDBException<1>>([&] { CDBRecordAccess::read(without, ptr); },
                                   "Unable to find blob at column 'DATA'.",
                                   "Field is not defined as a binary blob.");
}

TEST_F(RecordAccess, PutFieldTrimsAsItsNumberSays) {
    CDBResultClone record(&prototype, true, nullptr);
    // The two values differ in what comes last: spaces after the newline here, and the newline
    // after the spaces in the next one. This reveals the order in which trailing characters are
    // cut.
    MemoryField first(&engine, "A", CDBFieldType::dbTypeString(), "text\n  ");
    MemoryField second(&engine, "B", CDBFieldType::dbTypeString(), "text  \n");
    // putField2 cuts trailing spaces first and then the newline, without going back. "text\n  "
    // becomes "text\n" and then "text", but "text  \n" loses only its newline and keeps the two
    // spaces.
    CDBRecordAccess::putField2(record, "A", first);
    CDBRecordAccess::putField2(record, "B", second);
    EXPECT_EQ(record.get("A"), "text");
    EXPECT_EQ(record.get("B"), "text  ");
    // putField6 cuts trailing spaces only, so a final newline protects the spaces before it.
    CDBRecordAccess::putField6(record, "C", second);
    EXPECT_EQ(record.get("C"), "text  \n");
    CDBRecordAccess::putField6(record, "D", first);
    EXPECT_EQ(record.get("D"), "text\n");
    // putField1 stores the text as it is, with both the newline and the spaces.
    CDBRecordAccess::putField1(record, "E", first);
    EXPECT_EQ(record.get("E"), "text\n  ");
}

} // namespace
