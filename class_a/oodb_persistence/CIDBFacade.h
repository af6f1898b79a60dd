// class_a/oodb_persistence/CIDBFacade.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/standard/CConstructorDeepCopyPolicy.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CLockProxy.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"

#include <cstdint>
#include <string>

namespace qel {

class CDBRecordBatch;
class CDBRowRange;
class CDBSelectSpec;
class CDBTagSpecs;
class CDBTypeStringMap;
class CStringMap;

/// The host's database: the only way from the persistence layer to the engine, its tables and
/// statements. Tables are named by the text tableName returns; batches are filled by the
/// facade. A false result is a refusal, which the caller turns into an exception. Every number
/// the persistence layer passes (modes, fetch codes, kinds, counts) is the facade's to
/// interpret. A facade belongs to one persistence set-up and is used by one thread at a time.
class CIDBFacade {
public:
    CIDBFacade() = default;
    CIDBFacade(const CIDBFacade&) = delete;
    CIDBFacade& operator=(const CIDBFacade&) = delete;
    virtual ~CIDBFacade();

    virtual void closeDatabase() = 0;
    /// Opens the named database in the folder at the schema version.
    virtual bool initDatabase(const std::string& name, const std::string& path,
                              int32_t schemaVersion, bool sharedConnections) = 0;
    /// 0 before the database closes; 2 when a table failed its write test.
    virtual void setMode(int32_t mode) = 0;
    virtual bool commitClone(const CDBClonePtr& record, int32_t mode) = 0;
    /// Why the last call that answered false failed (the failed column or constraint, as the
    /// database said); empty when the facade does not say.
    virtual std::string lastFailure() const { return std::string(); }
    /// Ends the failure text of a write that failed on another transaction's write of the same
    /// row (a lock conflict or time-out, a deadlock, an update conflict): the same write may
    /// succeed once that transaction has ended.
    static const char* conflictFailure() {
        return "Another transaction wrote the same record at the same time.";
    }
    /// 2 after work on the table, 5 after a reload.
    virtual void signalTable(const std::string& table, int32_t code) = 0;
    virtual void afterTableFailure(const std::string& table) = 0;
    virtual void beforeTableWork(const std::string& table, int32_t value, bool flag) = 0;
    /// Handed an empty map; nothing is read back.
    virtual void columnTypes(const std::string& table, CDBTypeStringMap& types) = 0;
    /// A new record of the table.
    virtual CDBClonePtr newRecord(bool transient, const std::string& table, int32_t flags) = 0;
    /// New records of the table and of the class levels below it, into the batch.
    virtual bool createTraverse(const std::string& table, const std::string& traverseTag,
                                CDBRecordBatch& batch, int32_t count, int32_t levels,
                                bool transient) = 0;
    /// The name under which the database knows the prototype's table.
    virtual std::string tableName(const std::string& databasePath,
                                  const std::string& prototype) = 0;
    /// Runs a precompiled statement (the spec's statement names it) with the spec's arguments.
    virtual bool fastSelect(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t mode,
                            int32_t offset, int32_t count, const std::string& table,
                            int32_t kind) = 0;
    virtual bool fastSelectNext(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t fetch,
                                int32_t offset, int32_t count, const std::string& table) = 0;
    /// Runs a precompiled statement that returns no rows (a change of rows) with the spec's
    /// arguments: no cursor is opened and nothing fetched; a statement that returns rows is
    /// refused. Inside the open table work when there is one, else in a transaction of its own.
    virtual bool execute(const CDBSelectSpec& spec, int32_t mode, const std::string& table) = 0;
    virtual void attachTable(const std::string& table, const std::string& databasePath) = 0;
    /// The configuration the database needs, handed over once it is open.
    virtual void setConfiguration(const CStringMap& configuration) = 0;
    virtual bool openStatement(const std::string& table, CDBTagSpecs& specs) = 0;
    virtual bool isStatementOpen(const std::string& table, const CDBTagSpecs& specs) = 0;
    virtual bool refreshClone(const CDBClonePtr& record, int32_t mode) = 0;
    virtual bool rollbackClone(const CDBClonePtr& record, int32_t mode) = 0;
    /// The spec's selection is the where text; its "?" marks take the spec's arguments "1",
    /// "2", ... in order, as bound values (the same in the counts and traversals). The sort
    /// column must be a column of the table.
    virtual bool select(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t mode,
                        int32_t offset, const std::string& sortOrder,
                        const std::string& sortColumn, int32_t count,
                        const std::string& table) = 0;
    /// One record with the column "COUNT".
    virtual bool selectCount(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t mode,
                             const std::string& table) = 0;
    /// Records of the table with those of their class levels below, within the row range.
    virtual bool selectTraverse(const CDBSelectSpec& spec, CDBRecordBatch& batch,
                                const std::string& table, int32_t mode, int32_t levels,
                                const std::string& sortOrder, const std::string& sortColumn,
                                const CDBRowRange& range, int32_t count) = 0;
    /// One record with the column "COUNT".
    virtual bool selectCountTraverse(const CDBSelectSpec& spec, CDBRecordBatch& batch,
                                     const std::string& table, int32_t mode, int32_t levels) = 0;
    virtual bool selectNext(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t fetch,
                            int32_t offset, const std::string& sortOrder,
                            const std::string& sortTag, int32_t count,
                            const std::string& table) = 0;
    virtual void setUpDone(bool done) = 0;
    /// Object ids are 64-bit; the facade refuses one out of range by throwing.
    virtual void setSequence(int64_t value, const std::string& prototype) = 0;
    virtual int64_t nextSequence(const std::string& prototype) = 0;
    /// Gives a new record of the prototype's table the key it will be stored with, taken from
    /// the table's sequence now (CDBResultClone::reservedKey), and returns it; 0 when this
    /// facade keys records only as it writes them.
    virtual uint32_t reserveKey(const CDBClonePtr& /*record*/, const std::string& /*prototype*/) {
        return 0;
    }
    /// A key for a row of the prototype's table that is written without a record (a catalogue
    /// statement's insert), taken as a new record's key is; 0 when this facade hands out none.
    virtual uint32_t takeKey(const std::string& /*prototype*/) { return 0; }
    /// The sequence values the facade takes at once for the keys of new records, handing out
    /// the rest before it takes more (keys then have gaps and run out of order across
    /// facades); 1, the default, takes one for each key.
    virtual void setKeyBlock(uint32_t /*values*/) {}
    /// Column name to type tag.
    virtual CDBTypeStringMap tableColumns(const std::string& table) = 0;
    virtual void setSchemaMap(const CStringMap& schema) = 0;
};

/// How the persistence layer holds the facade: an unlocked shared count, no method lock; the
/// last holder deletes it.
using CDBFacadePtr = CGeneralPtr<CIDBFacade, CSTOwnerPolicy, CNoMethodLockPolicy,
                                 CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CLockProxy>;

} // namespace qel
