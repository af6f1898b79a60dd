// host/db/CFbFacade.h
#pragma once
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/standard/CStringMap.h"
#include "host/db/CFbConnection.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

namespace test {
class CFbFacadeProbe;
} // namespace test

class CFbAttachment;
class CFbResultSet;
class CFbRowLayout;
class CFbStatement;
class CFbTable;
class CFbTableStatement;
class CFbTransaction;

/// The database facade on Firebird embedded, for one persistence set-up on one thread: one
/// attachment, opened by initDatabase on the calling thread. Reads run in a long read-only
/// read-committed transaction, or in the table-work transaction while one is open; writes of a
/// table-work bracket (beforeTableWork ... signalTable) share one transaction, other writes
/// take one each. Every value reaches the engine as a bound parameter; table and column names
/// come from the database's own layout. A refusal returns false after the failure was reported
/// to the calling thread's exception facade; operations without a result throw. A server's
/// database that stops answering is let go (what was running in it fails) and attached again
/// at the next call after a back-off that doubles from 100 ms to 2 s while the server stays
/// away; calls meanwhile fail at once, and statements opened meanwhile are prepared with the
/// next attachment. The log says once a process that the database is away and once that it
/// is back (CFbOutages), whichever of the process's facades finds it.
class CFbFacade : public CIDBFacade {
public:

    explicit CFbFacade(CMasterController* controller);
    /// A facade whose database lies where the connection says.
    CFbFacade(CMasterController* controller, CFbConnection connection);
    ~CFbFacade() override;

    void closeDatabase() override;
    bool initDatabase(const std::string& name, const std::string& path, int32_t schemaVersion,
                      bool sharedConnections) override;
    void setMode(int32_t mode) override { _mode = mode; }
    bool commitClone(const CDBClonePtr& record, int32_t mode) override;
    std::string lastFailure() const override { return _lastFailure; }
    void signalTable(const std::string& table, int32_t code) override;
    void afterTableFailure(const std::string& table) override;
    void beforeTableWork(const std::string& table, int32_t value, bool flag) override;
    void columnTypes(const std::string& table, CDBTypeStringMap& types) override;
    CDBClonePtr newRecord(bool transient, const std::string& table, int32_t flags) override;
    bool createTraverse(const std::string& table, const std::string& traverseTag,
                        CDBRecordBatch& batch, int32_t count, int32_t levels,
                        bool transient) override;
    std::string tableName(const std::string& databasePath, const std::string& prototype) override;
    bool fastSelect(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t mode, int32_t offset,
                    int32_t count, const std::string& table, int32_t kind) override;
    bool fastSelectNext(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t fetch,
                        int32_t offset, int32_t count, const std::string& table) override;
    bool execute(const CDBSelectSpec& spec, int32_t mode, const std::string& table) override;
    void attachTable(const std::string& table, const std::string& databasePath) override;
    /// Nothing of the configuration is kept or shown.
    void setConfiguration(const CStringMap& configuration) override;
    bool openStatement(const std::string& table, CDBTagSpecs& specs) override;
    bool isStatementOpen(const std::string& table, const CDBTagSpecs& specs) override;
    bool refreshClone(const CDBClonePtr& record, int32_t mode) override;
    bool rollbackClone(const CDBClonePtr& record, int32_t mode) override;
    bool select(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t mode, int32_t offset,
                const std::string& sortOrder, const std::string& sortColumn, int32_t count,
                const std::string& table) override;
    bool selectCount(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t mode,
                     const std::string& table) override;
    bool selectTraverse(const CDBSelectSpec& spec, CDBRecordBatch& batch, const std::string& table,
                        int32_t mode, int32_t levels, const std::string& sortOrder,
                        const std::string& sortColumn, const CDBRowRange& range,
                        int32_t count) override;
    bool selectCountTraverse(const CDBSelectSpec& spec, CDBRecordBatch& batch,
                             const std::string& table, int32_t mode, int32_t levels) override;
    bool selectNext(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t fetch,
                    int32_t offset, const std::string& sortOrder, const std::string& sortTag,
                    int32_t count, const std::string& table) override;
    void setUpDone(bool done) override { _setUpDone = done; }
    void setSequence(int64_t value, const std::string& prototype) override;
    int64_t nextSequence(const std::string& prototype) override;
    /// A key for the new record's insert, kept in the record; from this facade's block of the
    /// table generator's values (see _takeKey).
    uint32_t reserveKey(const CDBClonePtr& record, const std::string& prototype) override;
    uint32_t takeKey(const std::string& prototype) override;
    /// 0 is taken as 1.
    void setKeyBlock(uint32_t values) override;
    CDBTypeStringMap tableColumns(const std::string& table) override;
    void setSchemaMap(const CStringMap& schema) override;

private:
    friend class test::CFbFacadeProbe;

    struct Table;
    struct Cursor;
    struct Saved;
    struct Journal;

    /// False for a tag that was never opened and for a positioned statement still waiting.
    bool _isPrepared(const std::string& table, const std::string& tag);
    // Runs the body; a failure is reported and becomes false.
    template <class Body> bool _guard(Body&& body);
    void _report(CException& e);
    /// Runs the body in the table work's transaction, or in a write transaction of its own that
    /// it commits.
    template <class Body> auto _inWork(Body&& body);
    void _requireOpen(const char* method);
    /// After a failure: lets go of a server's attachment that no longer answers.
    void _checkLost();
    /// Drops every handle of the lost attachment, keeping the opened statements' specs.
    void _dropLost();
    /// Attaches again to the lost database; throws while the server stays away.
    void _reconnect(const char* method);
    /// Keeps the failure of a call while the server is away, marked as such, unreported.
    void _failedAway(CException& e);
    /// Log that the database is away, or back, unless another facade said so.
    void _sayAway();
    void _sayBack();
    /// openStatement's work: the statement of the spec kept in its table, prepared unless
    /// positioned.
    void _open(const std::string& table, const CDBTagSpec& spec);
    /// Keeps a statement opened while the server is away for the next attachment.
    void _defer(const std::string& table, const CDBTagSpec& spec);
    void _openDeferred();

    Table& _table(const std::string& name);
    /// _table for another table than the call before's.
    Table& _otherTable(const std::string& name);
    Table& _findTable(const std::string& name);
    CFbTableStatement& _standard(Table& table, const std::string& tag);
    CFbTransaction& _readContext();
    /// The opened statement of the spec; ends the open fast select unless it is kept for a
    /// look-up by key.
    CFbTableStatement& _runnable(Table& table, const CDBSelectSpec& spec, const std::string& name,
                                 const char* method, bool keepFastSelect);
    /// The opened statement of the spec, kept as the one found last; null when it is not open.
    CFbTableStatement* _opened(Table& table, const CDBSelectSpec& spec);
    [[noreturn, gnu::cold]] void _notRunnable(const CFbTableStatement* found,
                                              const CDBSelectSpec& spec, const std::string& name,
                                              const char* method);
    /// fastSelect's work, apart from its guard: the path of every load by key.
    bool _runFastSelect(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t count,
                        const std::string& table);
    /// fastSelect of a statement that is no select by key: a change, or a cursor kept open
    /// for fastSelectNext while rows are left.
    bool _runFastSelectCursor(Table& table, CFbTableStatement& statement, CFbStatement& prepared,
                              const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t count);
    /// The engine prepares positioned statements only while their cursor is open: those on
    /// the statement's cursor are prepared once it is.
    void _preparePositioned(Table& table, const CFbTableStatement& statement,
                            CFbTransaction& transaction);
    /// Runs a statement that changes rows.
    void _change(CFbTableStatement& statement, CFbStatement& prepared, const CDBSelectSpec& spec);

    CDBClonePtr _newRecord(const CFbTable& table, bool transient);
    CDBClonePtr _recordFromRow(const CFbTable& table, const CFbRowLayout& layout,
                               CFbStatement& statement, CFbTransaction& transaction);
    void _fetch(Cursor& cursor, CDBRecordBatch& batch, int32_t count);
    /// Fetches as _fetch, each record followed by the records of its class levels.
    void _fetchTraversing(Cursor& cursor, CDBRecordBatch& batch, int32_t count);
    void _createLevels(const CDBClonePtr& record, CDBRecordBatch& batch, int32_t levels,
                       bool transient);
    void _loadLevels(const CDBClonePtr& record, CDBRecordBatch& batch, int32_t levels);
    std::string _fromClause(const Table& table, const std::string& constraint);
    std::string _whereClause(const std::string& selection);
    /// Binds the spec's arguments "1" to "<marks>" to the first marks of the statement, in
    /// order; a mark without its value, or a value beyond the marks, throws.
    void _bindSelection(CFbStatement& statement, const CDBSelectSpec& spec, unsigned marks,
                        CFbTransaction& transaction);
    bool _reread(const CDBClonePtr& record);

    void _write(const CDBClonePtr& record, CFbTransaction& transaction, Journal& journal,
                std::set<const void*>& visiting);
    bool _resolveForeignKeys(const CDBClonePtr& record, CFbTransaction& transaction,
                             Journal& journal, std::set<const void*>& visiting);
    /// Keeps the record as it is for a rollback: whole, or only its key.
    static void _save(Journal& journal, const CDBClonePtr& record, bool keyOnly = false);
    /// A record journaled by its key alone is kept whole from now on, before its pairs change.
    static void _saveWhole(Journal& journal, const CDBClonePtr& record);
    static void _restore(Journal& journal);
    void _endWork(bool commit);
    /// The table generator's next value, in the transaction.
    int64_t _nextKey(Table& table, CFbTransaction& transaction, const char* method,
                     const char* what);
    /// The generator's value after a step, read through a cursor.
    int64_t _generatorValue(CFbStatement& statement, CFbTransaction& transaction,
                            const char* method, const char* what);
    /// A new record's key: the table generator's next value, or the next of the facade's block
    /// of its values (setKeyBlock). The generator has passed every block handed out, so keys
    /// stay unique across facades and restarts; what a block leaves unused is a gap.
    int64_t _takeKey(Table& table, CFbTransaction& transaction, const char* method);
    void _closeCursorsOf(CFbTransaction* transaction);

    CMasterController* _controller;
    CFbConnection _connection;
    std::string _file;
    std::string _name;
    std::string _folder;
    /// Set while a server's attachment is lost: when to try again, and the wait after that.
    bool _lost = false;
    std::chrono::steady_clock::time_point _retryAt;
    std::chrono::milliseconds _backoff{0};
    /// The statements opened while the server was away, with their tables.
    std::vector<std::pair<std::string, CDBTagSpec>> _deferred;
    std::string _lastFailure;
    int32_t _mode = 1;
    int64_t _keyBlock = 1;
    bool _setUpDone = false;
    CStringMap _aliases;
    // Declared first so that it goes last: everything below uses it.
    std::unique_ptr<CFbAttachment> _attachment;
    std::unique_ptr<CFbTransaction> _read;
    std::unique_ptr<CFbTransaction> _work;
    std::unique_ptr<Journal> _workJournal;
    int32_t _workDepth = 0;
    bool _workFailed = false;
    std::map<std::string, std::unique_ptr<Table>> _tables;
    std::string _lastTableName;
    Table* _lastTable = nullptr;
    std::unique_ptr<Cursor> _lastSelect;
    std::unique_ptr<Cursor> _fastSelect;
};

} // namespace qel::host
