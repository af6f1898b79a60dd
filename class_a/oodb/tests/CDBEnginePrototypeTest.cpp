// class_a/oodb/tests/CDBEnginePrototypeTest.cpp
#include "class_a/oodb/CDBEnginePrototype.h"
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb/CDBDataPtr.h"
#include "class_a/oodb/CDBForeignKeyClass.h"
#include "class_a/oodb/CDBForeignKeyMap.h"
#include "class_a/oodb/CDBNumericContext.h"
#include "class_a/oodb/CDBTagSpecs.h"
#include "class_a/oodb/CDBVisitProgress.h"
#include "class_a/oodb/tests/EngineFixture.h"
#include "class_a/oodb/tests/support/TestRecords.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using qel::CDBClonePtr;
using qel::CDBEnginePrototype;
using qel::CDBFieldType;
using qel::CDBResultClone;
using namespace qel::test;

// Covers a prototype's record cache, its names and columns, the walk over its cached records and
// the creation of new ones. The cache does not keep records alive, so the tests hold them in
// CDBClonePtr objects for as long as they need them. A walk hands the cached records to a visitor,
// which collects them in a batch and may stop the walk by its limit or its answer; this class
// notes each reported record as key and result, such as "10:1".
class Progress : public qel::CDBVisitProgress {
public:
    void progress(CDBResultClone& record, uint8_t result) override {
        seen.push_back(std::to_string(record.primaryKey()) + ":" + std::to_string(result));
    }
    std::vector<std::string> seen;
};

class EnginePrototype : public qel::test::EngineFixture {
protected:
    MemoryPrototype prototype{"T", session()};
};

TEST_F(EnginePrototype, CachingTwiceUnderAKeyKeepsTheFirstRecord) {
    int deaths = 0;
    CDBClonePtr first(new CountedRecord(&prototype, &deaths));
    CDBClonePtr second(new CountedRecord(&prototype, &deaths));
    const auto [cached, inserted] = prototype.cacheRecord(4, first.get());
    EXPECT_TRUE(inserted);
    // Caching under key 4 also moves the prototype's key context to 4.
    EXPECT_EQ(prototype.keyContext().state(), 4);
    const auto [again, insertedAgain] = prototype.cacheRecord(4, second.get());
    EXPECT_FALSE(insertedAgain);
    // The caller gets back the record that is already cached, not the one it offered. The refused
    // record gains no reference, so its count stays at 1.
    EXPECT_EQ(again.get(), first.get());
    EXPECT_EQ(second->refCount(), 1);
    EXPECT_EQ(prototype.keyContext().state(), 4);
}

TEST_F(EnginePrototype, ACachedRecordDiesWithItsLastOutsideHolder) {
    int deaths = 0;
    // Kept on the heap so that this reference can be dropped in the middle of the test.
    auto holder = std::make_unique<CDBClonePtr>(new CountedRecord(&prototype, &deaths));
    auto [cached, inserted] = prototype.cacheRecord(7, holder->get());
    ASSERT_TRUE(inserted);
    holder.reset();
    // The pointer returned by cacheRecord is an outside holder too, so the record dies only once
    // this one is cleared as well.
    cached = CDBClonePtr();
    EXPECT_EQ(deaths, 1);
    // The dying record has also left the cache, so a lookup finds null and not a dangling pointer.
    EXPECT_EQ(prototype.cachedRecordRaw(7), nullptr);
}

TEST_F(EnginePrototype, StatementNamesCountFromOne) {
    // With false no new name is made and the latest one is answered, which is empty at first.
    EXPECT_EQ(prototype.nextStatementName("STMT", false), "");
    EXPECT_EQ(prototype.nextStatementName("STMT", true), "STMT#1");
    EXPECT_EQ(prototype.nextStatementName("STMT", true), "STMT#2");
    EXPECT_EQ(prototype.nextStatementName("STMT", true), "STMT#3");
    // The argument "OTHER" plays no part here: without a request for a new name, the last one made
    // comes back.
    EXPECT_EQ(prototype.nextStatementName("OTHER", false), "STMT#3");
}

TEST_F(EnginePrototype, TableFilesOnlyMissingFromAnExistingFolderAreAbsent) {
    qel::test::TemporaryFolder folder("qel-oodb");
    std::ofstream(folder.path("there.dbf")) << "x";
    EXPECT_TRUE(prototype.tableFileExists(folder.path("there")));
    EXPECT_FALSE(prototype.tableFileExists(folder.path("missing")));
    // Only a file missing from a folder that exists counts as absent. When the folder itself is
    // missing the answer is true, so a caller must not read true as proof that the file can be
    // opened.
    EXPECT_TRUE(prototype.tableFileExists(folder.path("no-such-folder/missing")));
    // A file that cannot be opened for reading and writing counts as existing.
    std::filesystem::create_directory(folder.path("dir.dbf"));
    EXPECT_TRUE(prototype.tableFileExists(folder.path("dir")));
}

TEST_F(EnginePrototype, FileNamesColumnsAndPendingRemovals) {
    EXPECT_EQ(prototype.indexFileName("TAG_PRIM"), "T_TAG_PRIM.mdx");
    EXPECT_EQ(prototype.columnList(), "");
    qel::CStringMap types;
    types.set("PK", CDBFieldType::dbTypeLong());
    types.set("DATA", CDBFieldType::dbTypeBinaryBlob());
    types.set("PIC", CDBFieldType::dbTypeBinaryBlob());
    prototype.setColumnTypes(types);
    EXPECT_EQ(prototype.columnList(), "DATA,PIC,PK");
    // Calls the prototype's hook for the binary blob columns only, in name order, so PK is left
    // out.
    prototype.forEachBlobColumn();
    EXPECT_EQ(prototype.hooked, (std::vector<std::string>{"DATA", "PIC"}));

    prototype.setAuxiliary("a", "1");
    prototype.setAuxiliary("b", "2");
    // Marking answers whether the entry exists. The entry itself stays in the map until
    // removePending runs, and unmarked ones such as "b" survive that.
    EXPECT_TRUE(prototype.markPending("a"));
    EXPECT_FALSE(prototype.markPending("c"));
    prototype.removePending();
    EXPECT_FALSE(prototype.auxiliaryMap().exists("a"));
    EXPECT_TRUE(prototype.auxiliaryMap().exists("b"));
}

TEST_F(EnginePrototype, TagIndicesComeFromTheDataPointersAccessor) {
    qel::CDBAccessorI* accessor = registeredTable("T");
    qel::CDBDataPtr data(accessor, true, nullptr);
    EXPECT_EQ(data.tableProxy(), accessor->tableProxy());
    qel::CDBTagSpecs specs("TAG_X", 1);
    EXPECT_EQ(prototype.tagIndex(data, specs), 0xFF);
    // The tag is looked up in the index file named after table and tag, so TAG_X of table T
    // becomes T_TAG_X.mdx.
    EXPECT_TRUE(engine.called("accessor.tagIndex T_TAG_X.mdx"));
    // Has to come before releaseDataAccessor, which gives up the ownership of the accessor behind
    // this data pointer and returns that accessor.
    prototype.setDataPointer(data);
    accessor->takeOwner();
    EXPECT_TRUE(accessor->isOwner());
    EXPECT_EQ(prototype.releaseDataAccessor(), accessor);
    EXPECT_FALSE(accessor->isOwner());
}

TEST_F(EnginePrototype, TheWalkVisitsCachedRecordsInKeyOrderAndReportsTheLimit) {
    // Keeps the records alive during the walks, because the cache alone would let them die.
    std::vector<CDBClonePtr> records;
    for (int32_t key : {30, 10, 20}) {
        records.emplace_back(new CDBResultClone(&prototype, true, nullptr));
        prototype.cacheIfAbsent(key, records.back());
    }
    Progress progress;
    MemoryVisitor visitor(&engine);
    visitor.setProgress(&progress);
    EXPECT_TRUE(prototype.accept(visitor));
    EXPECT_EQ(progress.seen, (std::vector<std::string>{"10:1", "20:1", "30:1"}));
    EXPECT_FALSE(visitor.truncated());

    MemoryVisitor limited(&engine);
    limited.setLimit(2);
    // Remembers the length of the log, so that only entries written by the next walk are examined.
    const size_t logged = owner.log.entries().size();
    prototype.accept(limited);
    EXPECT_EQ(limited.batch().size(), 2u);
    // Three records against a limit of 2 leave one unvisited, which sets the flag and logs a
    // warning.
    EXPECT_TRUE(limited.truncated());
    const auto after = logSince(logged);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].text, "The walk of table 'T' stopped at its limit of 2 records.");
    EXPECT_EQ(after[0].level, qel::CException::Warning);

    // A visit that answers 0 ends the walk without a truncation.
    MemoryVisitor stopping(&engine);
    stopping.visitResult = 0;
    prototype.accept(stopping);
    // The record whose visit answered 0 is still part of the batch; the walk ends after it, not
    // before it.
    EXPECT_EQ(stopping.batch().size(), 1u);
    EXPECT_FALSE(stopping.truncated());
}

TEST_F(EnginePrototype, ARecordLeavingTheCacheDuringTheWalkDoesNotDerailIt) {
    std::vector<CDBClonePtr> records;
    for (int32_t key : {1, 2, 3}) {
        records.emplace_back(new CDBResultClone(&prototype, true, nullptr));
        prototype.cacheIfAbsent(key, records.back());
    }
    struct Dropping : MemoryVisitor {
        Dropping(qel::test::MemoryEngine* e, CDBEnginePrototype* p) : MemoryVisitor(e), p(p) {}
        // Takes record 2 out of the cache while the walk stands on it. The walk has to find its
        // way to record 3 without relying on the entry that has just gone.
        uint8_t visit(CDBResultClone& record) override {
            keys.push_back(record.primaryKey());
            if (record.primaryKey() == 2)
                CDBClonePtr(p->uncache(2)); // the holder kept outside still lives
            return 1;
        }
        CDBEnginePrototype* p;
        std::vector<uint32_t> keys;
    } visitor(&engine, &prototype);
    prototype.accept(visitor);
    EXPECT_EQ(visitor.keys, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(EnginePrototype, NewRecordsStartAtThePrototypesValuesWithoutAKey) {
    prototype.set("NAME", "default");
    prototype.set("OWNER", "5");
    qel::CDBForeignKeyClassMap keys;
    keys.insert("OWNER", new qel::CDBForeignKeyClass("OWNER", "PK", "PERSON"));
    prototype.setForeignKeyClasses(keys);
    MemoryVisitor visitor(&engine);
    // The new record takes over the visitor's refreshable setting, as checked below.
    visitor.setRefreshable(false);
    CDBClonePtr record(prototype.createRecord(visitor));
    EXPECT_EQ(record->get("NAME"), "default");
    EXPECT_EQ(record->primaryKey(), 0u);
    // OWNER is a foreign key, so it starts at -1 and not at the prototype's "5", while the
    // ordinary NAME is copied.
    EXPECT_EQ(record->get("OWNER"), "-1");
    EXPECT_FALSE(record->refreshable());
    EXPECT_EQ(record->prototype(), &prototype);

    MemoryPrototype plain("U", session());
    CDBClonePtr other(plain.createRecord(visitor));
    // Without foreign key classes the record still has a map, only an empty one.
    EXPECT_TRUE(other->foreignKeys()->empty());
}

TEST_F(EnginePrototype, VisitAndRegisterAndFirstVisited) {
    EXPECT_EQ(prototype.visitAndRegister(), nullptr); // no current visitor
    CDBClonePtr record(new CDBResultClone(&prototype, true, nullptr));
    prototype.cacheIfAbsent(3, record);
    MemoryVisitor current(&engine);
    session()->setCurrentVisitor(&current);
    // Walks the cache with the session's current visitor, returns that visitor's batch and
    // registers the prototype under its table name.
    qel::CDBRecordBatch* batch = prototype.visitAndRegister();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->size(), 1u);
    EXPECT_EQ(&(*session())["T"], &prototype);
    session()->unregisterPrototype("T");
    // The session outlives this local visitor and holds only its address, so the pointer is
    // cleared before the test ends.
    session()->setCurrentVisitor(nullptr);

    MemoryVisitor visitor(&engine);
    auto first = prototype.firstVisited(visitor);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get(), record.get());
    MemoryVisitor failed(&engine);
    failed.setResult(false);
    // A visitor marked as failed yields null even though record 3 is still cached.
    EXPECT_EQ(prototype.firstVisited(failed), nullptr);
}

TEST_F(EnginePrototype, KeyContextsAreReplacedByCopies) {
    qel::CDBNumericContext context("TAG_X", "ID", 9);
    prototype.setKeyContext(context);
    context.setState(1);
    // Still 9, because the prototype took a copy and the later change to 1 touched only the local
    // context. The second key context is separate and keeps its own tag and state.
    EXPECT_EQ(prototype.keyContext().state(), 9);
    EXPECT_EQ(prototype.keyContext().tag(), "TAG_X");
    EXPECT_EQ(prototype.secondKeyContext().tag(), "TAG_PRIM");
    EXPECT_EQ(prototype.secondKeyContext().state(), 0);
}

} // namespace
