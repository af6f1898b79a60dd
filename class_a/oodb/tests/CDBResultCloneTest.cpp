// class_a/oodb/tests/CDBResultCloneTest.cpp
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb/CDBForeignKeyMap.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBResultPrototype.h"
#include "class_a/oodb/tests/support/TestRecords.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CNumberConversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qel;
using namespace qel::test;

namespace {

/// A prototype of a table "HOST" with two columns.
struct HostTable : ::testing::Test {
    // Records made from this prototype start with these two pairs, so an untouched record has key
    // "0", which counts as new, and its NAME still reads as the type marker.
    HostTable() : proto("HOST", nullptr, nullptr) {
        proto["PK"] = "0";
        proto["NAME"] = "[__DB_TYPE_STRING__]";
    }
    // The record comes back with no references. The caller must put it into a holder, which
    // deletes it when the last reference goes and thereby raises deaths.
    CountedRecord* record() { return new CountedRecord(&proto, &deaths); }

    CDBResultPrototype proto;
    int deaths = 0;
};

} // namespace

// Covers the starting state the other tests build on: pairs copied from the prototype, a foreign
// key map present, no blobs, no flags set, and one reference once a holder has it.
TEST_F(HostTable, ARecordStartsAsACopyOfItsPrototype) {
    CDBClonePtr r(record());
    EXPECT_EQ(r->tableName(), "HOST");
    EXPECT_EQ(r->get("NAME"), "[__DB_TYPE_STRING__]");
    EXPECT_EQ(r->prototype(), &proto);
    EXPECT_TRUE(r->refreshable());
    EXPECT_NE(r->foreignKeys(), nullptr);
    EXPECT_EQ(r->largeBlobs(), nullptr);
    EXPECT_FALSE(r->isModified() || r->isLoaded() || r->isDeleted());
    EXPECT_TRUE(r->isNew());
    EXPECT_FALSE(r->exists("name")) << "record keys are case-sensitive";
    EXPECT_EQ(r->refCount(), 1);
}

// Three holders give a count of 3. Assigning a holder to itself, assigning an equal one and
// resetting to the record already held must all leave it there, and the end of the block brings it
// to zero with exactly one deletion.
TEST_F(HostTable, TheLastHolderDeletesTheRecordOnce) {
    CountedRecord* raw = record();
    {
        CDBClonePtr a(raw);
        CDBClonePtr b(a);
        CDBClonePtr c;
        c = b;
        EXPECT_EQ(raw->refCount(), 3);
        c = c;
        b = a; // same record: no change
        // Resetting to the pointer already held must not count it a second time, or the record
        // would outlive its holders.
        c.reset(raw);
        EXPECT_EQ(raw->refCount(), 3);
        b.reset();
        EXPECT_FALSE(b.isValid());
        EXPECT_EQ(raw->refCount(), 2);
        EXPECT_TRUE(a == c);
        EXPECT_FALSE(a != c);
    }
    EXPECT_EQ(deaths, 1);
}

// A move hands the reference over instead of adding one, so the count stays at 1 and the source
// ends up empty.
TEST_F(HostTable, MovingAHolderTakesItsReference) {
    CountedRecord* raw = record();
    CDBClonePtr a(raw);
    CDBClonePtr b(std::move(a));
    EXPECT_FALSE(a.isValid());
    EXPECT_EQ(b.get(), raw);
    EXPECT_EQ(raw->refCount(), 1);
    // Through the alias, source and target of the next move are the same object. With a count of
    // 1, releasing the target before taking the source would delete the record.
    CDBClonePtr& alias = b;
    b = std::move(alias); // into itself: no change
    EXPECT_EQ(b.get(), raw);
    EXPECT_EQ(raw->refCount(), 1);
    EXPECT_EQ(deaths, 0);
}

TEST_F(HostTable, MoveAssignmentLetsGoOfTheRecordHeldBefore) {
    // What the target held before, and what each side holds after.
    struct Case {
        const char* name;
        bool targetHolds;   // the target holds a record before
        bool sameRecord;    // ... the source's record
        bool sourceHolds;
        // Deletions caused by the assignment alone; it is compared before the holders of the round
        // go out of scope.
        int deaths;
        int count;          // the references on the source's record after
    };
    const Case cases[] = {
        {"into an empty holder", false, false, true, 0, 1},
        {"over another record", true, false, true, 1, 1},
        {"over the same record", true, true, true, 0, 1},
        {"an empty holder over a record", true, false, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records still held at the end of a round are deleted after its checks, so the counter
        // starts again from zero for each case.
        deaths = 0;
        CountedRecord* kept = c.sourceHolds ? record() : nullptr;
        CDBClonePtr source(kept);
        // The same-record case is decided first: source and target then share one record with a
        // count of 2, and the move must bring it to 1 without a deletion. Otherwise the target
        // gets a record of its own or stays empty.
        CDBClonePtr target(c.sameRecord ? kept : c.targetHolds ? record() : nullptr);
        target = std::move(source);
        EXPECT_FALSE(source.isValid());
        EXPECT_EQ(target.get(), kept);
        EXPECT_EQ(deaths, c.deaths);
        // In the last case the source is empty, so there is no record whose count could be read;
        // the target's old record has been deleted instead.
        if (kept != nullptr) {
            EXPECT_EQ(kept->refCount(), c.count);
        }
    }
}

// Assigning b drops a's only reference, so the first record dies. Setting a to null merely lowers
// the shared count from 2 to 1, and copying the empty a into b then deletes the second record.
TEST_F(HostTable, ReassigningReleasesTheOldRecord) {
    CDBClonePtr a(record());
    CDBClonePtr b(record());
    a = b;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(b->refCount(), 2);
    a = nullptr;
    b = a;
    EXPECT_EQ(deaths, 2);
}

TEST_F(HostTable, ACachedRecordLeavesTheCacheWithItsLastHolder) {
    CountedRecord* raw = record();
    CDBClonePtr holder(raw);
    // Caching writes the key 12 into the record and returns a holder for it. The count of 2 stands
    // for that holder and the one above; the cache entry adds none.
    auto [cached, inserted] = proto.cacheRecord(12, raw);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(cached.get(), raw);
    EXPECT_EQ(raw->primaryKey(), 12u);
    EXPECT_EQ(raw->refCount(), 2) << "the cache does not count";
    EXPECT_EQ(proto.cachedRecordRaw(12), raw);
    // With both holders gone the record is deleted and takes its cache entry along. Otherwise the
    // cache would be left pointing at a deleted record.
    cached.reset();
    holder.reset();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(proto.cachedRecordRaw(12), nullptr);
    // Starting from true shows that findCached writes the flag on a miss as well.
    bool found = true;
    EXPECT_FALSE(proto.findCached(12, found).isValid());
    EXPECT_FALSE(found);
    EXPECT_EQ(proto.cacheSize(), 0u);
}

// When the key is taken, the cached record is returned and the offered one is left alone: it gains
// no reference and no key, so it still counts as new.
TEST_F(HostTable, CachingAKeyTwiceKeepsTheFirstRecord) {
    CDBClonePtr first(record());
    CDBClonePtr second(record());
    proto.cacheRecord(3, first.get());
    const auto [cached, inserted] = proto.cacheRecord(3, second.get());
    EXPECT_FALSE(inserted);
    EXPECT_EQ(cached, first);
    EXPECT_EQ(second->refCount(), 1);
    EXPECT_TRUE(second->isNew());
}

// A deleted record removes the cache entry under its key only if that entry is the record itself.
// Comparing keys alone would let a stranger with key 7 evict a record that is still held.
TEST_F(HostTable, OnlyTheVeryRecordUnderItsKeyIsUncached) {
    CDBClonePtr cachedOne(record());
    proto.cacheRecord(7, cachedOne.get());
    {
        // Another record with the same key is not the cached one.
        CDBClonePtr stranger(record());
        stranger->setPrimaryKey(7);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(proto.cachedRecordRaw(7), cachedOne.get());
    {
        // This record's key column ends up as text that is no number, which the strict key
        // conversion refuses. Its deletion must still complete and must leave the entry under 7
        // alone.
        CDBClonePtr junk(record());
        junk->get("PK");
        (*junk)["PK"] = "seven";
    }
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(proto.cacheSize(), 1u);
}

// Two kinds of cache entry meet here. cacheRecord stores the record without counting it, so the
// holders decide its life, while cacheIfAbsent keeps a reference that lasts until the prototype
// goes.
TEST(CDBResultPrototypeCache, DestroyingThePrototypeLeavesHeldRecordsAsTheyWere) {
    int deaths = 0;
    CDBClonePtr kept;
    {
        auto proto = std::make_unique<CDBResultPrototype>("T", nullptr, nullptr);
        kept = new CountedRecord(proto.get(), &deaths);
        proto->cacheRecord(1, kept.get());
        CDBClonePtr counted(new CountedRecord(proto.get(), &deaths));
        // The answer tells whether an entry was already there: false when this call adds it, true
        // on the second try.
        EXPECT_FALSE(proto->cacheIfAbsent(2, counted));
        EXPECT_TRUE(proto->cacheIfAbsent(2, counted));
        counted.reset();
        EXPECT_EQ(deaths, 0) << "the counted entry keeps its record";
        CDBClonePtr unheld(new CountedRecord(proto.get(), &deaths));
        proto->cacheRecord(3, unheld.get());
        // Nothing else counts this record, so it dies here, in contrast to the one under key 2,
        // which survived the loss of its holder.
        unheld.reset();
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(kept->refCount(), 1);
    }
    EXPECT_EQ(deaths, 2) << "the counted entry goes with the prototype";
    EXPECT_EQ(kept->refCount(), 1);
    // The record outlives its prototype, so its pointer back has been cleared. Its own deletion
    // below then has no prototype to reach for.
    EXPECT_EQ(kept->prototype(), nullptr);
    kept.reset();
    EXPECT_EQ(deaths, 3);
}

TEST(CDBResultPrototypeCache, UncachingAnUncountedEntryKeepsTheRecordAlive) {
    int deaths = 0;
    CDBResultPrototype proto("T", nullptr, nullptr);
    CDBClonePtr holder(new CountedRecord(&proto, &deaths));
    proto.cacheRecord(4, holder.get());
    // uncache hands back the raw pointer and deletes nothing. The holder's count stays at 1
    // because the entry never had a reference, and a second call finds nothing under the key.
    EXPECT_EQ(proto.uncache(4), holder.get());
    EXPECT_EQ(holder->refCount(), 1);
    EXPECT_EQ(proto.uncache(4), nullptr);
    proto.cacheRecord(5, holder.get());
    // Putting a holder under a key that has an uncounted entry changes the kind of the entry, and
    // the count goes from 1 to 2.
    proto.putCached(5, holder); // the entry now counts
    EXPECT_EQ(holder->refCount(), 2);
    // An empty holder makes the cache give its reference back, leaving the test's holder as the
    // only one, so resetting that one deletes the record.
    proto.putCached(5, CDBClonePtr());
    EXPECT_EQ(holder->refCount(), 1);
    holder.reset();
    EXPECT_EQ(deaths, 1);
}

TEST(CDBResultClonePrimaryKey, SetsClearsAndReads) {
    CDBResultClone r("T", nullptr, nullptr);
    EXPECT_EQ(CDBResultClone::keyColumn(), "PK");
    EXPECT_TRUE(r.isNew());
    // The largest unsigned 32-bit value must pass through the text column unchanged.
    r.setPrimaryKey(4294967295u);
    EXPECT_EQ(r.get("PK"), "4294967295");
    EXPECT_EQ(r.primaryKey(), 4294967295u);
    EXPECT_FALSE(r.isNew());
    // Clearing writes "0" and keeps the column. A record counts as new both with that value and,
    // as at the start of this test, without any key column.
    r.clearPrimaryKey();
    EXPECT_EQ(r.get("PK"), "0");
    EXPECT_TRUE(r.isNew());
}

// The key reads as the strict unsigned 32-bit conversion reads the column: the same value,
// or the same failure.
TEST(CDBResultClonePrimaryKey, ReadsEveryTextAsTheStrictConversion) {
    // The texts sit around the limits of the conversion: the largest nine-digit and the smallest
    // ten-digit number, the last value that fits 32 bits and the one after it, and 2 to the power
    // of 64. Leading zeros, signs, blanks and trailing letters complete the set.
    const char* const texts[] = {"",          "0",          "7",          "007",
                                 "123456789", "999999999",  "1000000000", "4294967295",
                                 "4294967296", "18446744073709551616", "-1", "+5",
                                 " 5",         "5 ",         "12a",        "0x10"};
    for (const char* text : texts) {
        CDBResultClone r("T", nullptr, nullptr);
        // The column is written directly, since setPrimaryKey takes a number and could not produce
        // most of these texts.
        r["PK"] = text;
        std::string expected;
        try {
            expected = std::to_string(CNumberConversion::toULong(text, 10));
        } catch (CException& e) {
            // A failure is turned into text with its message and reason, so the comparison below
            // also catches a key that fails for another reason than the conversion does.
            expected = "throws " + e.message().text() + " " + e.reason().text();
        }
        std::string got;
        try {
            got = std::to_string(r.primaryKey());
        } catch (CException& e) {
            got = "throws " + e.message().text() + " " + e.reason().text();
        }
        EXPECT_EQ(got, expected) << '"' << text << '"';
    }
    // An absent key column is no failure; it reads as 0.
    CDBResultClone none("T", nullptr, nullptr);
    EXPECT_EQ(none.primaryKey(), 0u) << "no key column";
}

// Marking a record deleted also marks it modified. The two ways back differ in what they leave
// behind: after clearDeleted the modified flag stays off, and after unmarkDeleted it is on, so the
// record still counts as changed.
TEST(CDBResultCloneFlags, DeletionMarksMoveModified) {
    CDBResultClone r("T", nullptr, nullptr);
    r.markDeleted();
    EXPECT_TRUE(r.isDeleted() && r.isModified());
    // Modified is switched off first, so the check after clearDeleted would notice if that call
    // set it again.
    r.setModified(false);
    r.clearDeleted();
    EXPECT_FALSE(r.isDeleted() || r.isModified());
    r.markDeleted();
    r.unmarkDeleted();
    EXPECT_TRUE(!r.isDeleted() && r.isModified());
}

TEST(CDBResultCloneCopy, ClonesBlobsAndCopiesForeignKeys) {
    auto blobs = std::make_unique<MemoryBlobMap>();
    int blobDeaths = 0;
    blobs->set("DATA", new MemoryBlob(nullptr, &blobDeaths));
    CDBResultClone source("T", nullptr, std::move(blobs));
    source["A"] = "1";
    source.setModified(true);
    source.setLoaded(true);
    source.markDeleted();
    source.foreignKeys()->insert("OWNER", CDBForeignKeyValue(nullptr));
    // Raises the source's count, so that the 0 expected of the copy shows that references are not
    // copied. They belong to the holders of one particular object.
    source.addRef();
    const CDBResultClone copy(source);
    EXPECT_EQ(copy.refCount(), 0);
    EXPECT_EQ(copy.get("A"), "1");
    EXPECT_TRUE(copy.isModified() && copy.isLoaded() && copy.isDeleted());
    ASSERT_NE(copy.largeBlobs(), nullptr);
    // The copy has a blob map of its own; sharing the source's map would tie the two records
    // together.
    EXPECT_NE(copy.largeBlobs(), source.largeBlobs());
    EXPECT_TRUE(copy.largeBlobs()->find("DATA").isValid());
    ASSERT_NE(copy.foreignKeys(), nullptr);
    EXPECT_EQ(copy.foreignKeys()->size(), 1u);
    // A prototype built without arguments has no foreign key map, and a record made from it has
    // none either. Callers must therefore allow for a null pointer here.
    const CDBResultPrototype bare;
    const CDBResultClone noMaps(bare);
    EXPECT_EQ(noMaps.foreignKeys(), nullptr);
    EXPECT_EQ(noMaps.prototype(), &bare);
}

// Both operations carry the table name, the pairs and the modified flag, but the loaded flag stays
// with its object. After the swap, a has b's content and is still loaded, and b has a's content
// without being loaded.
TEST(CDBStringMap, SwapAndAssignKeepTheLoadedFlag) {
    CDBStringMap a("A"), b("B");
    a["X"] = "1";
    b["Y"] = "2";
    a.setModified(true);
    a.setLoaded(true);
    b.swap(a);
    EXPECT_EQ(b.tableName(), "A");
    EXPECT_TRUE(b.isModified());
    EXPECT_FALSE(b.isLoaded());
    EXPECT_EQ(b.get("X"), "1");
    EXPECT_FALSE(b.exists("Y"));
    EXPECT_EQ(a.tableName(), "B");
    EXPECT_FALSE(a.isModified());
    EXPECT_TRUE(a.isLoaded());
    CDBStringMap c("C");
    // Loaded is set on the target only, so it can be seen to survive the assignment from a map
    // that is not loaded.
    c.setLoaded(true);
    c.assign(b);
    EXPECT_EQ(c.tableName(), "A");
    EXPECT_TRUE(c.isModified() && c.isLoaded());
    EXPECT_EQ(c.get("X"), "1");
    EXPECT_EQ(b.tableName(), "A") << "assign leaves its source";
}

// Unlike assign, refreshing takes over the loaded flag, here from true to false. It replaces the
// pairs instead of merging them, so "OLD" is gone, and it marks the target modified although the
// source was not.
TEST(CDBResultCloneRefresh, TakesPairsAndLoadedFlag) {
    CDBResultClone target("T", nullptr, nullptr), source("T", nullptr, nullptr);
    target.setLoaded(true);
    target["OLD"] = "x";
    source["NEW"] = "y";
    EXPECT_TRUE(target.refreshFrom(source));
    EXPECT_TRUE(target.isModified());
    EXPECT_FALSE(target.isLoaded());
    EXPECT_FALSE(target.exists("OLD"));
    EXPECT_EQ(target.get("NEW"), "y");
}

struct RenewCase {
    const char* name;
    const char* protoSeparator;  // nullptr: renewed without a prototype
    char protoEscape;
    // The format the record has before renewal; after it, separator and escape must be the
    // prototype's, or a line feed and 0 when there is none.
    const char* recordSeparator;
    char recordEscape;
};
// The rows vary which side departs from the plain format, so renewal is checked both when the
// record already matches the prototype and when its separator or escape has to change.
const RenewCase kRenewCases[] = {
    {"same format", "\n", 0, "\n", 0},
    {"record's separator differs", "\n", 0, ";", 0},
    {"record's escape differs", "\n", 0, "\n", '\\'},
    {"prototype's format differs", ";", '\\', "\n", 0},
    {"both other but alike", ";", '\\', ";", '\\'},
    {"no prototype, record's format other", nullptr, 0, ",", '^'},
    {"no prototype, record's format plain", nullptr, 0, "\n", 0},
};

// A renewed record takes format and table name from the prototype but keeps its pairs: the key
// stays "7" and does not fall back to the prototype's "0".
TEST(CDBResultCloneRenew, TakesThePrototypesFormatAndKeepsThePairs) {
    for (const auto& c : kRenewCases) {
        SCOPED_TRACE(c.name);
        CDBResultPrototype proto("HOST", nullptr, nullptr);
        if (c.protoSeparator != nullptr)
            proto.CStringMap::operator=(CStringMap("", c.protoSeparator, c.protoEscape));
        // The pairs are set after the format, because assigning the whole base map also replaces
        // the pairs it held.
        proto["PK"] = "0";
        CDBResultClone record(&proto, false, nullptr);
        // The qualified call assigns only the base map, which brings in the separator and escape
        // of the case and leaves the table name and flags of the record as they are.
        record.CStringMap::operator=(CStringMap("", c.recordSeparator, c.recordEscape));
        record["PK"] = "7";
        record["NAME"] = "a";
        // The three flags are raised so that the renewal has something to clear.
        record.setModified(true);
        record.setLoaded(true);
        record.markDeleted();
        record.letGo();
        record.renew(c.protoSeparator != nullptr ? &proto : nullptr, true);
        EXPECT_EQ(record.separator(), c.protoSeparator != nullptr ? c.protoSeparator : "\n");
        // Rows without a prototype have 0 in this field, which is also the expected default, so no
        // separate case is needed.
        EXPECT_EQ(record.escape(), c.protoEscape);
        EXPECT_EQ(record.size(), 2u);
        EXPECT_EQ(record.get("PK"), "7");
        EXPECT_EQ(record.get("NAME"), "a");
        EXPECT_TRUE(record.key_comp().caseSensitive());
        EXPECT_EQ(record.tableName(), c.protoSeparator != nullptr ? "HOST" : "");
        EXPECT_FALSE(record.isModified() || record.isLoaded() || record.isDeleted());
        EXPECT_TRUE(record.refreshable());
        EXPECT_NE(record.foreignKeys(), nullptr);
    }
}

TEST_F(HostTable, BatchAppendsAndCarriesItsStatus) {
    CDBRecordBatch a, b;
    EXPECT_FALSE(a.status());
    a.push_back(record());
    b.push_back(record());
    b.push_back(record());
    b.setStatus(true);
    // Appending a batch to itself changes nothing; the size stays 1.
    a.append(a);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_FALSE(a.status());
    // Keeps a holder on the first record, to compare it after the append.
    CDBClonePtr first = a[0];
    a.append(b);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], first);
    EXPECT_EQ(a[1], b[0]);
    // The status came from b, since a's own was false until the append.
    EXPECT_TRUE(a.status());
    a.push_back(a[2]); // an element of the same batch
    EXPECT_EQ(a[3], b[1]);
    // The three references are b's own entry and the two in a, at indexes 2 and 3.
    EXPECT_EQ(b[1]->refCount(), 3);
    const CDBRecordBatch copy(a);
    EXPECT_TRUE(copy.status());
    EXPECT_EQ(copy.size(), 4u);
    a.erase(a.begin(), a.begin() + 2);
    EXPECT_EQ(a.size(), 2u);
    // Erasing the first two entries moves the rest down, so the former index 2 is now the first.
    EXPECT_EQ(a[0], copy[2]);
    first.reset();
    EXPECT_EQ(deaths, 0);
    // Clearing both batches deletes nothing, because the copy taken before the erase still holds
    // each record.
    a.clear();
    b.clear();
    EXPECT_EQ(deaths, 0);
}

TEST_F(HostTable, ABatchsFirstThousandRecordsStayWhereTheyWereAdded) {
    // However the batch got its first records: added, appended, assigned or copied.
    CDBRecordBatch source;
    source.push_back(record());
    // Each number builds the batch's first record by another route: 0 adds it, 1 appends a batch,
    // 2 assigns one and 3 copy-constructs from one. The batch is returned by pointer, so handing
    // it over does not move its elements.
    const auto filled = [&](int how) {
        auto batch = std::make_unique<CDBRecordBatch>();
        if (how == 0)
            batch->push_back(record());
        else if (how == 1)
            batch->append(source);
        else if (how == 2)
            *batch = source;
        else
            batch = std::make_unique<CDBRecordBatch>(source);
        return batch;
    };
    for (int how = 0; how < 4; ++how) {
        SCOPED_TRACE(how);
        const auto batch = filled(how);
        // The address of the element itself is kept. With 999 more records the batch reaches 1000,
        // and if its storage had been reallocated on the way this pointer would no longer match.
        const CDBClonePtr* first = &(*batch)[0];
        for (int i = 1; i < 1000; ++i)
            batch->push_back(record());
        EXPECT_EQ(&(*batch)[0], first);
        EXPECT_EQ(batch->size(), 1000u);
    }
    // An empty source leaves the batch empty.
    const CDBRecordBatch none;
    CDBRecordBatch copy(none), assigned;
    assigned = none;
    assigned.append(none);
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(assigned.empty());
}

TEST_F(HostTable, ABatchTakesAMovedHolder) {
    CDBRecordBatch batch;
    CountedRecord* raw = record();
    CDBClonePtr holder(raw);
    // Moving the holder in transfers its reference, so the record's count stays at 1.
    batch.push_back(std::move(holder));
    EXPECT_FALSE(holder.isValid());
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].get(), raw);
    EXPECT_EQ(raw->refCount(), 1);
    // An element of the same batch, with room left and when the batch must grow.
    batch.push_back(std::move(batch[0]));
    // The slot moved from remains in the batch as an empty holder, so the size grows to 2 while
    // only one entry has the record.
    EXPECT_FALSE(batch[0].isValid());
    EXPECT_EQ(batch[1].get(), raw);
    // Fills the batch up to its reserved room, so the next element forces it to grow. That element
    // is moved from inside the batch, and it must be taken before the old storage is given up.
    while (batch.size() < CDBRecordBatch::kReserved)
        batch.push_back(record());
    batch.push_back(std::move(batch[1]));
    ASSERT_EQ(batch.size(), CDBRecordBatch::kReserved + 1);
    EXPECT_FALSE(batch[1].isValid());
    EXPECT_EQ(batch[CDBRecordBatch::kReserved].get(), raw);
    EXPECT_EQ(raw->refCount(), 1);
    EXPECT_EQ(deaths, 0);
}

// 1500 records exceed the thousand whose place is fixed, and two batches share them. A count of
// exactly 1500 shows that each record was deleted once, after both batches had gone.
TEST_F(HostTable, BatchesReleaseTheirRecords) {
    {
        CDBRecordBatch batch;
        for (int i = 0; i < 1500; ++i)
            batch.push_back(record());
        CDBRecordBatch other;
        other = batch;
        EXPECT_EQ(other.size(), 1500u);
    }
    EXPECT_EQ(deaths, 1500);
}
