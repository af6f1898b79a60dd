// host/db/CFbFacade.cpp
#include "host/db/CFbFacade.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBForeignKeyClass.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBRowRange.h"
#include "class_a/oodb/CDBSelectSpec.h"
#include "class_a/oodb/CDBStatementText.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb/CDBTagSpecs.h"
#include "class_a/oodb/CDBTypeStringMap.h"
#include "class_a/oodb_persistence/CDBAwayFailure.h"
#include "class_a/standard/qel_text.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbOutages.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbRowLayout.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTable.h"
#include "host/db/CFbTablePrototype.h"
#include "host/db/CFbTableRegistry.h"
#include "host/db/CFbTableStatement.h"
#include "host/db/CFbTransaction.h"
#include "host/db/CFbUnreachable.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <unordered_set>

namespace qel::host {

// Carries out the persistence layer's table calls on Firebird: opening statements by tag,
// selecting and writing records, following foreign keys, grouping writes into a table work and
// handing out keys. Many public calls run inside _guard, which turns an exception into false and a
// text in _lastFailure. Reads use the standing _read transaction, or _work while a table work is
// open, and writes outside a work get a transaction of their own. A journal puts the records in
// memory back when a transaction fails. After a server is lost, _dropLost clears what hung on the
// attachment and a later call attaches again through _requireOpen.
struct CFbFacade::Table {
    const CFbTable* info = nullptr;
    /// The tag specs the persistence layer opened, by tag.
    std::map<std::string, std::unique_ptr<CFbTableStatement>> opened;
    /// The standard statements the facade runs itself (writes, reads by key, generators).
    std::map<std::string, std::unique_ptr<CFbTableStatement>> standard;
    /// The opened statement run last, by its tag: most calls run the one of the call before.
    std::string lastTag;
    // Points into `opened`, whose statements are not removed while the table lives. A lost
    // attachment merely unprepares them, so the pointer stays good across a reconnect.
    CFbTableStatement* lastOpened = nullptr;
    // Together with currentTable the numbering state that _open hands to
    // CDBStatementText::cursorNumber for this table.
    int32_t dynamicCounter = 0;
    int32_t currentTable = -1;
    /// The generator step of a block of keys, prepared on first use.
    std::unique_ptr<CFbStatement> keyBlock;
    /// The keys left of the block taken last: nextKey up to lastKey.
    int64_t nextKey = 0;
    // Below nextKey from the start, which marks the block as empty, so the first _takeKey with
    // blocks fetches one.
    int64_t lastKey = -1;
};

// An open result that selectNext or fastSelectNext can continue. Members are destroyed in reverse
// order, so the rows go before the statement they were opened from.
struct CFbFacade::Cursor {
    /// Plain selects own their statement; fast selects run one of the table's.
    std::unique_ptr<CFbStatement> owned;
    // Either owned.get() or a statement of the table, which then must outlive the cursor.
    CFbStatement* statement = nullptr;
    std::unique_ptr<CFbResultSet> rows;
    // Not owned. _closeCursorsOf compares it with a transaction about to end, so that no cursor is
    // left on an ended one.
    CFbTransaction* transaction = nullptr;
    const CFbTable* table = nullptr;
    std::unique_ptr<CFbRowLayout> ownedLayout;
    // Points to ownedLayout for a plain select and to the table statement's own layout for a fast
    // select.
    const CFbRowLayout* layout = nullptr;
    /// Class levels loaded below each fetched record (a traversing select).
    int32_t levels = 0;
};

// One record's state before the transaction touched it. A whole entry uses `pairs`; a key-only
// entry uses `hadKey` and `key` and leaves `pairs` empty.
struct CFbFacade::Saved {
    CDBClonePtr record;
    CStringMap pairs;
    /// A new record's insert changes no pair but its key: only the key is kept.
    bool keyOnly = false;
    // Tells a record without a key pair from one whose key pair is empty, since restoring the
    // first must erase the pair.
    bool hadKey = false;
    std::string key;
    bool modified = false;
    bool loaded = false;
    bool deleted = false;
};

/// What a failed transaction restores: each record written once, as it was before. A record
/// that nobody but the journal holds any more is dropped from it, so that a long transaction
/// does not keep every record it wrote.
struct CFbFacade::Journal {
    std::vector<Saved> entries;
    // The records of `entries` by address, for a quick look-up. An address stays valid as long as
    // its entry holds a reference, so both must be changed together.
    std::unordered_set<const void*> records;
    size_t pruneAt = 64;
};

namespace {

// The word goes into the SQL text, so the result is one of two constants and not the caller's
// string. An empty order sorts ascending.
const std::string& ascendingOrDescending(const std::string& order) {
    static const std::string asc = "ASC";
    static const std::string desc = "DESC";
    if (order.empty() || qel_text::equalNoCase(order, CDBTagNames::ascending()))
        return asc;
    if (qel_text::equalNoCase(order, CDBTagNames::descending()))
        return desc;
    // A file-local helper: the text names the operation it serves.
    QEL_THROW_STATIC(CException, "CFbFacade::select",
                     CMessage("Cannot sort by '%1'.") << order,
                     CMessage("The sort order is \"asc\" or \"desc\"."));
}

// The sort column of a select: a column of the table, else the select is refused.
const std::string& sortColumnOf(const CFbTable& table, const std::string& column,
                                const char* method) {
    // A column name cannot be bound as a value and is put into the SQL text; hence it must be a
    // plain name and also match a column of the table. An empty one sorts by the primary key.
    const std::string& name = column.empty() ? CDBTagNames::pk() : column;
    if (CFbTable::isName(name))
        for (const CFbTable::Column& c : table.columns())
            if (qel_text::equalNoCase(c.name, name))
                return name;
    QEL_THROW_STATIC(CException, method, CMessage("Cannot sort by '%1'.") << name,
                     CMessage("No such column."));
}

// The rows wanted in one batch: none or fewer means all.
bool enough(int32_t count, uint64_t fetched) {
    // With count 2 the fetch stops after the second row without asking for a third. With count 0
    // or less it runs until the rows end.
    return count > 0 && fetched >= static_cast<uint64_t>(count);
}

int64_t integerOf(const std::string& text, const char* method, const std::string& what) {
    int64_t value = 0;
    if (!CFbMessage::parseInteger(text, std::numeric_limits<int64_t>::min(),
                                  std::numeric_limits<int64_t>::max(), value))
        QEL_THROW_STATIC(CException, method, CMessage("Cannot read %1.") << what,
                         CMessage("The value is no decimal number."));
    return value;
}

} // namespace

CFbFacade::CFbFacade(CMasterController* controller) : _controller(controller) {}

CFbFacade::CFbFacade(CMasterController* controller, CFbConnection connection)
    : _controller(controller), _connection(std::move(connection)) {}

// Closing rolls back an open table work, which may throw, and an exception that leaves a
// destructor ends the process.
CFbFacade::~CFbFacade() {
    try {
        closeDatabase();
    } catch (CException& e) {
        _report(e);
    }
}

// Runs the body of a public call. Exceptions end here: the caller gets false and finds the reason
// in _lastFailure, which is cleared first so that it belongs to this call.
template <class Body> bool CFbFacade::_guard(Body&& body) {
    _lastFailure.clear();
    try {
        return body();
    } catch (CException& e) {
        // Must come before the report, because it decides whether the failure is an outage. When
        // it attaches again at once, _lost is false afterwards and the error is reported as an
        // ordinary one; the failed call is not repeated.
        _checkLost();
        // While the server is away its warning said it all: the caller gets the text.
        if (_lost)
            _failedAway(e);
        else
            _report(e);
    } catch (std::exception& e) {
        // Other standard exceptions are wrapped, so that the log entry has the same form and names
        // this module.
        CException wrapped;
        wrapped.setClassName(typeName<decltype(this)>());
        wrapped.setMessage(CMessage("The database facade failed."));
        wrapped.setReason(CMessage("%1") << e.what());
        wrapped.setModule(QEL_MODULE);
        wrapped.setSeverity(CException::Error);
        _report(wrapped);
    }
    return false;
}

// Inside a table work the body joins it, and the commit is left to the end of the work. Otherwise
// it gets a transaction that is committed here, which an exception from the body skips.
template <class Body> auto CFbFacade::_inWork(Body&& body) {
    if (_work != nullptr)
        return body(*_work);
    auto write = _attachment->begin(CFbAttachment::Access::Write);
    auto result = body(*write);
    write->commit();
    return result;
}

void CFbFacade::_report(CException& e) {
    _lastFailure = e.text();
    if (_controller != nullptr)
        e.report(_controller->exceptionFacade());
}

void CFbFacade::_requireOpen(const char* method) {
    if (_attachment != nullptr) [[likely]]
        return;
    // Coming back from _reconnect means that the attachment is there again, as it throws in the
    // other cases.
    if (_lost)
        return _reconnect(method);
    QEL_THROW(CException, method, CMessage("Cannot use the database."),
              CMessage("The database is not open."));
}

namespace {

// The wait after failed tries doubles up to the longest: 100, 200, 400, 800, 1600 and then 2000
// ms.
constexpr std::chrono::milliseconds kFirstRetry{100};
constexpr std::chrono::milliseconds kLongestRetry{2000};

} // namespace

void CFbFacade::_checkLost() {
    // The embedded engine does not count as lost, and an attachment already dropped is not dropped
    // twice.
    if (!_connection.remote() || _attachment == nullptr || _attachment->alive())
        return;
    _dropLost();
    _lost = true;
    _backoff = kFirstRetry;
    // Due at once, so that the try below, or the next call, is not held off by the back-off.
    _retryAt = std::chrono::steady_clock::now();
    // When another attachment has already found this database away, the immediate try is skipped
    // and the next call makes it.
    if (!CFbOutages::isAway(_file)) {
        // Perhaps only this attachment went stale: the server came back since it was last used.
        try {
            _reconnect("CFbFacade::_checkLost");
            return;
        } catch (CException&) {
            // Away: said below, and tried again after the back-off.
        }
    }
    _sayAway();
}

// Adds the outage text unless it is there already, as it is in the message _reconnect gives during
// the back-off.
void CFbFacade::_failedAway(CException& e) {
    _lastFailure = e.text();
    if (_lastFailure.find(CDBAwayFailure::text()) == std::string::npos)
        _lastFailure += std::string(" ") + CDBAwayFailure::text();
}

void CFbFacade::_sayAway() {
    // CFbOutages is told first and the controller tested second, so the outage is recorded even
    // without a controller to log through.
    if (CFbOutages::away(_file) && _controller != nullptr)
        _controller->logger()->log(CException::Warning,
                                   CMessage("Lost database '%1'; attaching again.") << _file, 0);
}

void CFbFacade::_sayBack() {
    if (CFbOutages::back(_file) && _controller != nullptr)
        _controller->logger()->log(CException::Info,
                                   CMessage("Attached again to database '%1'.") << _file, 0);
}

// The same statement asked for repeatedly during an outage is kept once, by table and tag.
void CFbFacade::_defer(const std::string& table, const CDBTagSpec& spec) {
    for (const auto& [name, deferred] : _deferred)
        if (name == table && deferred.tag() == spec.tag())
            return;
    _deferred.emplace_back(table, spec);
}

void CFbFacade::_openDeferred() {
    // Moved out first, so that _deferred can take back what could not be opened while this list is
    // still being walked.
    auto deferred = std::move(_deferred);
    _deferred.clear();
    for (size_t i = 0; i < deferred.size(); ++i) {
        try {
            _open(deferred[i].first, deferred[i].second);
        } catch (CException& e) {
            // The failed statement goes back together with those after it: of five, a loss at
            // index 2 keeps 2, 3 and 4 for the next attachment.
            if (!_attachment->alive()) {
                // Gone again: what is left waits for the next attachment.
                _deferred.insert(_deferred.end(), deferred.begin() + static_cast<long>(i),
                                 deferred.end());
                throw;
            }
            // A statement the engine refuses fails where it runs.
            _report(e);
        }
    }
}

// Drops what belongs to the lost attachment, from the inside out: cursors, transactions, prepared
// statements and at last the attachment. The tables and their opened statements stay, because
// callers go on naming them by tag.
void CFbFacade::_dropLost() {
    _fastSelect.reset();
    _lastSelect.reset();
    if (_work != nullptr) {
        // The table work in the lost attachment did not commit: the rest of it fails.
        _work->rollback();
        _work.reset();
        if (_workJournal != nullptr)
            _restore(*_workJournal);
        _workJournal.reset();
        // The depth is left as it is, since the callers still end their levels. Until the
        // outermost one ends, commitClone refuses records instead of writing them outside the
        // work.
        _workFailed = _workDepth > 0;
    }
    _read.reset();
    for (auto& [name, table] : _tables) {
        table->standard.clear();
        // The statement goes, but the keys left of its block stay usable: the generator had
        // already stepped past them.
        table->keyBlock.reset();
        for (auto& [tag, statement] : table->opened)
            statement->unprepare();
    }
    _attachment.reset();
}

// Makes one try to attach again, or throws without contacting the server while the back-off runs.
// It attaches to the existing database and does not create one.
void CFbFacade::_reconnect(const char* method) {
    const auto now = std::chrono::steady_clock::now();
    if (now < _retryAt)
        QEL_THROW(CException, method, CMessage("Cannot use database '%1'.") << _file,
                  CMessage("The server does not answer; the next try is in %1 ms. %2")
                      << std::chrono::duration_cast<std::chrono::milliseconds>(_retryAt - now)
                             .count()
                      << CDBAwayFailure::text());
    try {
        _attachment = CFbAttachment::attach(_connection, CFbDatabase::fileName(_folder, _name));
        _read = _attachment->begin(CFbAttachment::Access::Read);
        // Statements opened earlier are prepared anew on the new attachment. Positioned ones are
        // left out, as they can be prepared only while their cursor is open.
        for (auto& [name, table] : _tables)
            for (auto& [tag, statement] : table->opened)
                if (!statement->isPositioned())
                    statement->prepare(*_attachment, *_read);
        _openDeferred();
    } catch (CException&) {
        // Clears whatever part of the attachment was made, so that the next call finds _attachment
        // null and comes back here.
        _dropLost();
        _retryAt = std::chrono::steady_clock::now() + _backoff;
        _backoff = std::min(_backoff * 2, kLongestRetry);
        throw;
    }
    // Cleared only when the statements are ready too; until then a failure still counts as part of
    // the outage.
    _lost = false;
    _sayBack();
}

bool CFbFacade::initDatabase(const std::string& name, const std::string& path, int32_t,
                             bool) {
    return _guard([&] {
        // A second call starts from a closed state, which rolls back an open table work and
        // forgets the tables of the previous database.
        closeDatabase();
        bool created = false;
        // The names are kept before the attempt, because _reconnect and the outage messages use
        // them.
        _name = name;
        _folder = path;
        _file = _connection.address(CFbDatabase::fileName(path, name));
        try {
            _attachment = CFbDatabase::open(_connection, path, name, created);
        } catch (CFbUnreachable&) {
            // Without a server there is no outage to wait for, so the failure goes to _guard as an
            // ordinary one.
            if (!_connection.remote())
                throw;
            // Said once for every attachment of the process; the caller names the server.
            _sayAway();
            _lastFailure = (CMessage("The database server '%1' cannot be reached.")
                            << _connection.serverName())
                               .text();
            // _lost stays false here, so later calls do not attach on their own; they fail as not
            // open until initDatabase is called again.
            return false;
        }
        _read = _attachment->begin(CFbAttachment::Access::Read);
        if (_connection.remote())
            _sayBack();
        return true;
    });
}

void CFbFacade::closeDatabase() {
    // Cleared first, so that a database closed on purpose is not attached again by a later call.
    _lost = false;
    _deferred.clear();
    _fastSelect.reset();
    _lastSelect.reset();
    if (_work != nullptr)
        _endWork(false);
    _workDepth = 0;
    _workFailed = false;
    // The remembered table points into _tables and must be forgotten before they are cleared.
    _lastTable = nullptr;
    _lastTableName.clear();
    // Statements go before the transaction and the attachment they were prepared with.
    _tables.clear();
    _read.reset();
    _attachment.reset();
}

void CFbFacade::setConfiguration(const CStringMap&) {}

// _fromClause looks up the alias of a joined table here.
void CFbFacade::setSchemaMap(const CStringMap& schema) {
    _aliases = schema;
}

// Inside a table work reads go through its transaction and so see what the work has written but
// not committed. The attachment must be open, which callers ensure by going through _table or
// _requireOpen first.
[[gnu::hot]] CFbTransaction& CFbFacade::_readContext() {
    if (_work != nullptr)
        return *_work;
    if (_read == nullptr)
        _read = _attachment->begin(CFbAttachment::Access::Read);
    return *_read;
}

// The attachment is tested as well as the name: after a loss the remembered table is still set,
// and the slow path must run to attach again. The reference survives new entries, since _tables
// holds pointers.
inline CFbFacade::Table& CFbFacade::_table(const std::string& name) {
    // Most calls name the table of the call before.
    if (_attachment != nullptr && _lastTable != nullptr && name == _lastTableName) [[likely]]
        return *_lastTable;
    return _otherTable(name);
}

CFbFacade::Table& CFbFacade::_otherTable(const std::string& name) {
    if (_attachment == nullptr)
        _requireOpen("CFbFacade::_table");
    Table& table = _findTable(name);
    // Remembered as the caller spelled it, because the quick test in _table compares the names
    // exactly.
    _lastTableName = name;
    _lastTable = &table;
    return table;
}

// Keyed by the upper-case name, so "lease" and "LEASE" share one Table with its statements and key
// block.
CFbFacade::Table& CFbFacade::_findTable(const std::string& name) {
    const std::string key = CDBStatementText::upperCase(name);
    auto it = _tables.find(key);
    if (it != _tables.end())
        return *it->second;
    auto table = std::make_unique<Table>();
    table->info = &CFbTableRegistry::instance().table(*_attachment, _readContext(), name);
    return *_tables.emplace(key, std::move(table)).first->second;
}

// Prepares a standard statement when it is first needed and keeps it until the attachment is lost
// or closed. Callers must finish with its rows before they run it again, as one object serves them
// all.
CFbTableStatement& CFbFacade::_standard(Table& table, const std::string& tag) {
    auto it = table.standard.find(tag);
    if (it != table.standard.end())
        return *it->second;
    for (const CDBTagNames::StandardTag& row : CDBTagNames::standardTags()) {
        if (row.tag != tag)
            continue;
        auto statement =
            std::make_unique<CFbTableStatement>(*table.info, CDBTagSpec::standard(row), 0);
        statement->prepare(*_attachment, _readContext());
        return *table.standard.emplace(tag, std::move(statement)).first->second;
    }
    QEL_THROW(CException, "CFbFacade::_standard", CMessage("Cannot find statement '%1'.") << tag,
              CMessage("No such standard statement."));
}

std::string CFbFacade::tableName(const std::string&, const std::string& prototype) {
    // The name later becomes part of SQL text, so just plain names get through.
    if (!CFbTable::isName(prototype))
        QEL_THROW(CException, "CFbFacade::tableName",
                  CMessage("Cannot use '%1' as a table name.") << prototype,
                  CMessage("A table name is a letter followed by letters, digits, '_' and '$'."));
    return prototype;
}

// Has no _guard, so a failure reaches the caller as an exception. Looking the table up is enough
// to load its description.
void CFbFacade::attachTable(const std::string& table, const std::string&) {
    _table(table);
}

void CFbFacade::columnTypes(const std::string& table, CDBTypeStringMap& types) {
    types = _table(table).info->types();
}

CDBTypeStringMap CFbFacade::tableColumns(const std::string& table) {
    return _table(table).info->types();
}

bool CFbFacade::openStatement(const std::string& table, CDBTagSpecs& specs) {
    return _guard([&] {
        CDBTagSpec spec = specs.spec();
        // Without a tag of its own the statement is filed under the name of its specs;
        // isStatementOpen uses the same rule, and the two must agree.
        if (spec.tag().empty())
            spec.setTag(specs.name());
        // A statement asked for while the server is away is made with the next attachment:
        // nothing about it is known to fail yet.
        if (_attachment == nullptr && _lost) {
            try {
                _reconnect("CFbFacade::openStatement");
            } catch (CException& e) {
                _failedAway(e);
                _defer(table, spec);
                return true;
            }
        }
        try {
            _open(table, spec);
        } catch (CException& e) {
            // The server may have gone during the call. A loss defers the statement and still
            // returns true; other failures go on to _guard and give false.
            _checkLost();
            if (!_lost)
                throw;
            _failedAway(e);
            _defer(table, spec);
        }
        return true;
    });
}

void CFbFacade::_open(const std::string& table, const CDBTagSpec& spec) {
    Table& t = _table(table);
    // A tag opened before keeps its first statement, and the new spec is not looked at.
    if (t.opened.count(spec.tag()) != 0)
        return;
    const int32_t cursor = CDBStatementText::cursorNumber(spec.cursorNumber(), spec.tableSeqNr(),
                                                          t.dynamicCounter, t.currentTable);
    auto statement = std::make_unique<CFbTableStatement>(*t.info, spec, cursor);
    // A positioned statement refers to a cursor that is not open yet; _preparePositioned prepares
    // it once the cursor is.
    if (!statement->isPositioned())
        statement->prepare(*_attachment, _readContext());
    t.opened.emplace(spec.tag(), std::move(statement));
}

bool CFbFacade::isStatementOpen(const std::string& table, const CDBTagSpecs& specs) {
    const std::string tag = specs.spec().tag().empty() ? specs.name() : specs.spec().tag();
    // Answered from the deferred list without a try to attach, so that a mere question does not
    // wait for the server.
    if (_attachment == nullptr && _lost) {
        _lastFailure.clear();
        for (const auto& [name, deferred] : _deferred)
            if (name == table && deferred.tag() == tag)
                return true;
        return false;
    }
    return _guard([&] { return _table(table).opened.count(tag) != 0; });
}

// Differs from isStatementOpen for a positioned statement, which is opened long before it is
// prepared.
bool CFbFacade::_isPrepared(const std::string& table, const std::string& tag) {
    const Table& t = _table(table);
    const auto it = t.opened.find(tag);
    return it != t.opened.end() && it->second->isPrepared();
}

// Builds a record with the table's values for a new row. The iterator is carried from one column
// to the next, as the row lists them in the map's order.
CDBClonePtr CFbFacade::_newRecord(const CFbTable& table, bool transient) {
    CFbTablePrototype& prototype = table.prototype(transient);
    CDBClonePtr record(new CDBResultClone(&prototype, !transient, nullptr));
    CStringMap::iterator position = record->begin();
    for (const auto& [column, value] : table.newRow())
        CFbRowLayout::setInOrder(*record, position, column, value);
    record->foreignKeys()->build(prototype.foreignKeyClasses(), *record);
    // Reset after the filling, so that a fresh record does not count as changed by its caller.
    record->setModified(false);
    record->setLoaded(false);
    return record;
}

CDBClonePtr CFbFacade::newRecord(bool transient, const std::string& table, int32_t) {
    return _newRecord(*_table(table).info, transient);
}

// Creates an empty record for each class-level foreign key and goes on below it, depth first. The
// count of levels is what ends the recursion when tables refer to each other or to themselves.
void CFbFacade::_createLevels(const CDBClonePtr& record, CDBRecordBatch& batch, int32_t levels,
                              bool transient) {
    if (levels <= 0)
        return;
    // Used without a null test, so the record must come from _newRecord, which gives it a
    // CFbTablePrototype.
    const auto* prototype = dynamic_cast<const CFbTablePrototype*>(record->prototype());
    for (const CFbTable::ForeignKey& key : prototype->table().foreignKeys()) {
        if (!key.classLevel)
            continue;
        CDBClonePtr level = _newRecord(*_table(key.targetTable).info, transient);
        CDBForeignKeyValue& value = record->foreignKeys()->find(key.column);
        // The parent refers to the same object that is put into the batch, not to a copy.
        value.setRecord(level);
        value.setStale(false);
        batch.push_back(level);
        _createLevels(level, batch, levels - 1, transient);
    }
}

bool CFbFacade::createTraverse(const std::string& table, const std::string&,
                               CDBRecordBatch& batch, int32_t count, int32_t levels,
                               bool transient) {
    return _guard([&] {
        const CFbTable& info = *_table(table).info;
        // A count of zero or less still creates one record.
        for (int32_t i = 0; i < std::max<int32_t>(count, 1); ++i) {
            CDBClonePtr record = _newRecord(info, transient);
            batch.push_back(record);
            _createLevels(record, batch, levels, transient);
        }
        return true;
    });
}

[[gnu::hot]] CDBClonePtr CFbFacade::_recordFromRow(const CFbTable& table, const CFbRowLayout& layout,
                                      CFbStatement& statement, CFbTransaction& transaction) {
    CFbTablePrototype& prototype = table.prototype(false);
    // A record handed back to the prototype is used again when there is one, which saves an
    // allocation for a row.
    CDBResultClone* spare = prototype.spare();
    CDBClonePtr record(spare != nullptr ? spare : new CDBResultClone(&prototype, true, nullptr));
    // The row holds the foreign-key columns; their values start stale, as a built map's do.
    layout.setForeignKeys(*record->foreignKeys());
    layout.fillNew(*record, statement.output(), *_attachment, transaction);
    // Set after the filling, so that the record leaves here as an unchanged copy of its row.
    record->setModified(false);
    record->setLoaded(true);
    return record;
}

// Closes the rows at their end, and callers test isOpen to see whether to keep the cursor. Five
// rows in batches of two give 2, 2 and 1, the last call closing; one batch of exactly five leaves
// the cursor open, and the next call adds nothing.
void CFbFacade::_fetch(Cursor& cursor, CDBRecordBatch& batch, int32_t count) {
    uint64_t fetched = 0;
    while (!enough(count, fetched)) {
        if (!cursor.rows->fetch()) {
            cursor.rows->close();
            return;
        }
        batch.push_back(
            _recordFromRow(*cursor.table, *cursor.layout, *cursor.statement, *cursor.transaction));
        ++fetched;
    }
}

// Finds the opened statement of a call and drops the fast select left open, since its statement
// may be the one about to run. With keepFastSelect a look-up by key spares it, so that records can
// be looked up between two batches.
inline CFbTableStatement& CFbFacade::_runnable(Table& table, const CDBSelectSpec& spec,
                                              const std::string& name, const char* method,
                                              bool keepFastSelect) {
    // Opened statements stay as long as their table, so the one found last may be kept.
    CFbTableStatement* found = table.lastOpened != nullptr && table.lastTag == spec.statement()
                                   ? table.lastOpened
                                   : _opened(table, spec);
    // A look-up by key has nothing to continue, so the open fast select stays.
    if (found == nullptr || !keepFastSelect || !found->isByKey())
        _fastSelect.reset();
    if (found == nullptr || found->isPositioned()) [[unlikely]]
        _notRunnable(found, spec, name, method);
    return *found;
}

CFbTableStatement* CFbFacade::_opened(Table& table, const CDBSelectSpec& spec) {
    const auto it = table.opened.find(spec.statement());
    if (it == table.opened.end())
        return nullptr;
    // Remembered only when found, so a tag in lastTag belongs to the statement in lastOpened.
    table.lastTag = spec.statement();
    table.lastOpened = it->second.get();
    return table.lastOpened;
}

void CFbFacade::_notRunnable(const CFbTableStatement* found, const CDBSelectSpec& spec,
                             const std::string& name, const char* method) {
    QEL_THROW(CException, method,
              CMessage("Cannot run statement '%1' of table '%2'.") << spec.statement() << name,
              CMessage(found == nullptr ? "The statement is not open."
                                        : "A positioned statement runs on its cursor."));
}

// The statement was prepared in the read context but runs in the transaction given here. The
// values are bound in that same transaction before it executes.
void CFbFacade::_change(CFbTableStatement& statement, CFbStatement& prepared,
                        const CDBSelectSpec& spec) {
    // In the table work, or in a transaction of its own.
    if (_work != nullptr) {
        statement.bind(nullptr, &spec.arguments(), *_work);
        prepared.execute(*_work);
        return;
    }
    auto write = _attachment->begin(CFbAttachment::Access::Write);
    statement.bind(nullptr, &spec.arguments(), *write);
    prepared.execute(*write);
    write->commit();
}

bool CFbFacade::execute(const CDBSelectSpec& spec, int32_t, const std::string& table) {
    return _guard([&] {
        Table& t = _table(table);
        CFbTableStatement& statement = _runnable(t, spec, table, "CFbFacade::execute", false);
        CFbStatement& prepared = statement.prepare(*_attachment, _readContext());
        // There is no batch to take rows here; statements that return them go through fastSelect.
        if (prepared.isSelect())
            QEL_THROW(CException, "CFbFacade::execute",
                      CMessage("Cannot run statement '%1' of table '%2'.")
                          << spec.statement() << table,
                      CMessage("The statement returns rows."));
        _change(statement, prepared, spec);
        return true;
    });
}

bool CFbFacade::fastSelect(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t, int32_t,
                           int32_t count, const std::string& table, int32_t) {
    return _guard([&] { return _runFastSelect(spec, batch, count, table); });
}

// The short way for a look-up by key: it reads at most one row and leaves no cursor behind.
// Anything else goes to _runFastSelectCursor.
[[gnu::hot]] bool CFbFacade::_runFastSelect(const CDBSelectSpec& spec, CDBRecordBatch& batch,
                                            int32_t count, const std::string& table) {
    Table& t = _table(table);
    CFbTableStatement& statement = _runnable(t, spec, table, "CFbFacade::fastSelect", true);
    CFbTransaction& transaction = _readContext();
    CFbStatement& prepared = statement.prepare(*_attachment, transaction);
    if (!statement.isByKey() || !prepared.isSelect()) [[unlikely]]
        return _runFastSelectCursor(t, statement, prepared, spec, batch, count);
    statement.bindArguments(spec.arguments(), transaction);
    // A key is unique: after its row there is none to look for, and nothing to keep.
    CFbResultSet rows = statement.rows(transaction);
    // Done while the rows are still open, because the positioned statements need the open cursor.
    if (statement.declaresCursor()) [[unlikely]]
        _preparePositioned(t, statement, transaction);
    // No row is not an error: the batch stays as it was and the call succeeds. The count is not
    // looked at, as one row is the most there can be.
    if (rows.fetch())
        batch.push_back(_recordFromRow(*t.info, statement.rowLayout(), prepared, transaction));
    return true;
}

// Prepares the table's positioned statements that name this cursor and are not prepared yet. On
// later runs they are found prepared and skipped.
void CFbFacade::_preparePositioned(Table& table, const CFbTableStatement& statement,
                                   CFbTransaction& transaction) {
    for (auto& [tag, other] : table.opened)
        if (other->isPositioned() && !other->isPrepared() &&
            other->cursorName() == statement.cursorName())
            other->prepare(*_attachment, transaction);
}

bool CFbFacade::_runFastSelectCursor(Table& t, CFbTableStatement& statement,
                                     CFbStatement& prepared, const CDBSelectSpec& spec,
                                     CDBRecordBatch& batch, int32_t count) {
    // A statement without rows may come this way too; it is run as execute would run it, and the
    // batch stays as it was.
    if (!prepared.isSelect()) {
        _change(statement, prepared, spec);
        return true;
    }
    CFbTransaction& transaction = _readContext();
    statement.bind(nullptr, &spec.arguments(), transaction);
    // Borrows the table's prepared statement and layout, so `owned` and `ownedLayout` stay null.
    Cursor cursor;
    cursor.transaction = &transaction;
    cursor.statement = &prepared;
    cursor.table = t.info;
    cursor.layout = &statement.rowLayout();
    cursor.rows = statement.open(transaction);
    // The engine prepares positioned statements only while their cursor is open.
    if (statement.declaresCursor())
        _preparePositioned(t, statement, transaction);
    _fetch(cursor, batch, count);
    // Kept for fastSelectNext only when rows may be left. A cursor read to its end goes with this
    // scope.
    if (cursor.rows->isOpen())
        _fastSelect = std::make_unique<Cursor>(std::move(cursor));
    return true;
}

bool CFbFacade::fastSelectNext(const CDBSelectSpec&, CDBRecordBatch& batch, int32_t, int32_t,
                               int32_t count, const std::string&) {
    return _guard([&] {
        // Nothing left to continue is a success with no records added, which is how a caller sees
        // the end.
        if (_fastSelect == nullptr)
            return true;
        _fetch(*_fastSelect, batch, count);
        if (!_fastSelect->rows->isOpen())
            _fastSelect.reset();
        return true;
    });
}

// Starts from the table under the alias T and adds the tables of a comma-separated constraint: for
// table LEASE, " MEMBER, " gives "LEASE T, MEMBER". Blank parts are passed over.
std::string CFbFacade::_fromClause(const Table& table, const std::string& constraint) {
    std::string from = table.info->name() + " T";
    std::vector<std::string> extra;
    qel_text::split(constraint, extra, ',');
    for (std::string name : extra) {
        qel_text::trimLeftAny(name, " \t\r\n");
        qel_text::trimRightAny(name, " \t\r\n");
        if (name.empty())
            continue;
        // The names go into the SQL text as they are, so anything but a plain table name is
        // refused.
        if (!CFbTable::isName(name))
            QEL_THROW(CException, "CFbFacade::_fromClause",
                      CMessage("Cannot join table '%1'.") << name,
                      CMessage("A table name is a letter followed by letters, digits, '_' and "
                               "'$'."));
        from += ", " + name;
        // An alias that is empty or no plain name is left out, and the table then goes by its own
        // name.
        const std::string alias = _aliases.get(name);
        if (CFbTable::isName(alias))
            from += " " + alias;
    }
    return from;
}

std::string CFbFacade::_whereClause(const std::string& selection) {
    return selection.empty() ? std::string() : " WHERE " + selection;
}

// Binds the values of a selection to its marks. Marks count from 0 and arguments from "1": with
// three marks the arguments "1", "2" and "3" are needed, and a "4" is refused.
void CFbFacade::_bindSelection(CFbStatement& statement, const CDBSelectSpec& spec, unsigned marks,
                               CFbTransaction& transaction) {
    const CStringMap& values = spec.arguments();
    for (unsigned i = 0; i < marks; ++i) {
        const std::string key = std::to_string(i + 1);
        if (!values.exists(key))
            QEL_THROW(CException, "CFbFacade::_bindSelection",
                      CMessage("Cannot select from table '%1'.") << spec.statement(),
                      CMessage("No value for argument '%1'.") << key);
        // The null marker is a text that stands for NULL; bound as a plain value it would be
        // compared as that text.
        if (CFbTableStatement::isNullMarker(values.get(key)))
            statement.bindNull(i);
        else
            statement.bind(i, values.get(key), transaction);
    }
    // A numbered value that no mark takes means the text and its values disagree.
    if (values.exists(std::to_string(marks + 1)))
        QEL_THROW(CException, "CFbFacade::_bindSelection",
                  CMessage("Cannot select from table '%1'.") << spec.statement(),
                  CMessage("The selection holds %1 marks for more values.") << marks);
}

bool CFbFacade::select(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t, int32_t,
                       const std::string& sortOrder, const std::string& sortColumn, int32_t count,
                       const std::string& table) {
    return _guard([&] {
        // A new select ends the previous one first, even if it then fails, so selectNext cannot go
        // on with rows of an older query.
        _lastSelect.reset();
        Table& t = _table(table);
        const std::string& column = sortColumnOf(*t.info, sortColumn, "CFbFacade::select");
        const std::string sql = "SELECT T.* FROM " + _fromClause(t, spec.constraint()) +
                                _whereClause(spec.selection()) + " ORDER BY T." + column + " " +
                                ascendingOrDescending(sortOrder);
        auto cursor = std::make_unique<Cursor>();
        cursor->transaction = &_readContext();
        cursor->owned = _attachment->prepare(*cursor->transaction, sql, "select from " + table);
        cursor->statement = cursor->owned.get();
        _bindSelection(*cursor->statement, spec, cursor->statement->input().count(),
                       *cursor->transaction);
        cursor->table = t.info;
        // Built from the statement's own output, since this query is made anew for the call and is
        // not among the table's statements.
        cursor->ownedLayout = std::make_unique<CFbRowLayout>(cursor->statement->output(), *t.info);
        cursor->layout = cursor->ownedLayout.get();
        cursor->rows = cursor->statement->open(*cursor->transaction);
        _fetch(*cursor, batch, count);
        if (cursor->rows->isOpen())
            _lastSelect = std::move(cursor);
        return true;
    });
}

bool CFbFacade::selectNext(const CDBSelectSpec&, CDBRecordBatch& batch, int32_t, int32_t,
                           const std::string&, const std::string&, int32_t count,
                           const std::string&) {
    return _guard([&] {
        if (_lastSelect == nullptr)
            return true;
        // Serves select and selectTraverse alike: a cursor from select has zero levels and is
        // merely fetched.
        _fetchTraversing(*_lastSelect, batch, count);
        if (!_lastSelect->rows->isOpen())
            _lastSelect.reset();
        return true;
    });
}

// The count comes back as a record in the batch, made from the single row of the query through a
// layout of its own.
bool CFbFacade::selectCount(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t,
                            const std::string& table) {
    return _guard([&] {
        Table& t = _table(table);
        CFbTransaction& transaction = _readContext();
        auto count = _attachment->prepare(transaction,
                                          "SELECT COUNT(*) FROM " +
                                              _fromClause(t, spec.constraint()) +
                                              _whereClause(spec.selection()),
                                          "count of " + table);
        _bindSelection(*count, spec, count->input().count(), transaction);
        const CFbRowLayout layout(count->output(), *t.info);
        auto rows = count->open(transaction);
        if (rows->fetch())
            batch.push_back(_recordFromRow(*t.info, layout, *count, transaction));
        return true;
    });
}

bool CFbFacade::selectCountTraverse(const CDBSelectSpec& spec, CDBRecordBatch& batch,
                                    const std::string& table, int32_t mode, int32_t) {
    // How many levels are asked for makes no difference to the number of rows, so the plain count
    // serves.
    return selectCount(spec, batch, mode, table);
}

// Loads the records that class-level foreign keys point to and adds them to the batch behind their
// parent, depth first. The falling count of levels ends it even when records refer to each other
// in a circle.
void CFbFacade::_loadLevels(const CDBClonePtr& record, CDBRecordBatch& batch, int32_t levels) {
    if (levels <= 0)
        return;
    const auto* prototype = dynamic_cast<const CFbTablePrototype*>(record->prototype());
    for (const CFbTable::ForeignKey& key : prototype->table().foreignKeys()) {
        if (!key.classLevel)
            continue;
        const int64_t target = integerOf(record->get(key.column), "CFbFacade::_loadLevels",
                                         "the class level of a record");
        // A negative key means that the record refers to nothing at this level.
        if (target < 0)
            continue;
        Table& level = _table(key.targetTable);
        CFbTableStatement& statement = _standard(level, CDBTagNames::fastSelectPk());
        CFbTransaction& transaction = _readContext();
        CStringMap arguments;
        arguments.setInt64(CDBTagNames::pk(), target);
        statement.bind(nullptr, &arguments, transaction);
        auto rows = statement.open(transaction);
        // A key without a row is passed over, and the reference of the parent is left untouched.
        if (!rows->fetch())
            continue;
        CDBClonePtr found =
            _recordFromRow(*level.info, statement.rowLayout(), statement.statement(), transaction);
        // Closed before going deeper: when the table refers to itself, the next level opens this
        // very statement again.
        rows->close();
        CDBForeignKeyValue& value = record->foreignKeys()->find(key.column);
        value.setRecord(found);
        value.setStale(false);
        batch.push_back(found);
        _loadLevels(found, batch, levels - 1);
    }
}

bool CFbFacade::selectTraverse(const CDBSelectSpec& spec, CDBRecordBatch& batch,
                               const std::string& table, int32_t, int32_t levels,
                               const std::string& sortOrder, const std::string& sortColumn,
                               const CDBRowRange& range, int32_t count) {
    return _guard([&] {
        _lastSelect.reset();
        Table& t = _table(table);
        const std::string& column =
            sortColumnOf(*t.info, sortColumn, "CFbFacade::selectTraverse");
        std::string sql = "SELECT T.* FROM " + _fromClause(t, spec.constraint()) +
                          _whereClause(spec.selection()) + " ORDER BY T." + column + " " +
                          ascendingOrDescending(sortOrder);
        // The two marks of the range come last in the text, so the marks of the selection keep
        // their numbers.
        if (range.isValid())
            sql += " ROWS ? TO ?";
        auto cursor = std::make_unique<Cursor>();
        cursor->transaction = &_readContext();
        cursor->owned = _attachment->prepare(*cursor->transaction, sql, "select from " + table);
        cursor->statement = cursor->owned.get();
        cursor->table = t.info;
        cursor->ownedLayout = std::make_unique<CFbRowLayout>(cursor->statement->output(), *t.info);
        cursor->layout = cursor->ownedLayout.get();
        cursor->levels = levels;
        // The range's marks are taken off, as the caller's arguments do not include them. A
        // selection with two marks and a range has four inputs, and the range then goes to inputs
        // 2 and 3.
        const unsigned marks = cursor->statement->input().count() - (range.isValid() ? 2 : 0);
        _bindSelection(*cursor->statement, spec, marks, *cursor->transaction);
        // Bounds 0 and 9 become rows 1 to 10. They are widened to 64 bits before the addition, so
        // the largest 32-bit bound does not overflow.
        if (range.isValid()) {
            // Row numbers count from 1; the range's bounds from 0.
            cursor->statement->bind(marks, std::to_string(int64_t{range.lowerBound()} + 1),
                                    *cursor->transaction);
            cursor->statement->bind(marks + 1, std::to_string(int64_t{range.upperBound()} + 1),
                                    *cursor->transaction);
        }
        cursor->rows = cursor->statement->open(*cursor->transaction);
        _fetchTraversing(*cursor, batch, count);
        // selectNext continues the traversal.
        if (cursor->rows->isOpen())
            _lastSelect = std::move(cursor);
        return true;
    });
}

// The count limits the selected records, not the ones loaded below them. With count 2 and one
// level, the batch may grow by more than two.
void CFbFacade::_fetchTraversing(Cursor& cursor, CDBRecordBatch& batch, int32_t count) {
    if (cursor.levels <= 0) {
        _fetch(cursor, batch, count);
        return;
    }
    CDBRecordBatch objects;
    _fetch(cursor, objects, count);
    // A record is followed directly by what was loaded below it, so the batch keeps the sort order
    // of the selected records.
    for (const CDBClonePtr& record : objects) {
        batch.push_back(record);
        _loadLevels(record, batch, cursor.levels);
    }
}

// Must be called before the record is changed. The first state saved is the one kept: later calls
// for the same record add nothing, except that a key-only entry is widened to a whole one.
void CFbFacade::_save(Journal& journal, const CDBClonePtr& record, bool keyOnly) {
    if (journal.records.count(record.get()) != 0) {
        if (!keyOnly)
            _saveWhole(journal, record);
        return;
    }
    // An entry whose record has a reference count of 1 is held by the journal alone, and nobody
    // could see it restored.
    if (journal.entries.size() >= journal.pruneAt) {
        std::erase_if(journal.entries, [&](const Saved& saved) {
            if (saved.record->refCount() != 1)
                return false;
            // The address must go with the entry: a new record could be allocated at the same
            // place and would be taken for one already saved.
            journal.records.erase(saved.record.get());
            return true;
        });
        // Doubling keeps the sweeps rare: if 50 entries remain the next one comes at 100, if 20
        // remain at 64.
        journal.pruneAt = std::max<size_t>(64, journal.entries.size() * 2);
    }
    journal.records.insert(record.get());
    Saved saved;
    saved.record = record;
    saved.keyOnly = keyOnly;
    if (!keyOnly) {
        // Copies just the column pairs of the record; the flags are saved separately below.
        saved.pairs = *record;
    } else if (record->exists(CDBResultClone::keyColumn())) {
        saved.hadKey = true;
        saved.key = record->get(CDBResultClone::keyColumn());
    }
    saved.modified = record->isModified();
    saved.loaded = record->isLoaded();
    saved.deleted = record->isDeleted();
    journal.entries.push_back(std::move(saved));
}

// Turns a key-only entry into a whole one before the record changes further. An example is a
// record inserted and then updated in the same table work.
void CFbFacade::_saveWhole(Journal& journal, const CDBClonePtr& record) {
    // Its entry is one of the last as a rule: the record was inserted earlier in the work.
    for (auto it = journal.entries.rbegin(); it != journal.entries.rend(); ++it) {
        if (it->record.get() != record.get())
            continue;
        if (!it->keyOnly)
            return;
        // Since its insert only its key changed here; what the caller set since stays.
        it->pairs = *record;
        // Puts the key back to what it was before the insert, so that a restored record counts as
        // new again if it was new then.
        if (it->hadKey)
            it->pairs[CDBResultClone::keyColumn()] = it->key;
        else
            it->pairs.erase(CDBResultClone::keyColumn());
        it->keyOnly = false;
        return;
    }
}

// Puts the saved records back in memory, newest entry first, and empties the journal. It does not
// touch the database, so callers roll the transaction back themselves.
void CFbFacade::_restore(Journal& journal) {
    for (auto it = journal.entries.rbegin(); it != journal.entries.rend(); ++it) {
        CDBResultClone& record = *it->record;
        if (!it->keyOnly)
            static_cast<CStringMap&>(record) = it->pairs;
        else if (it->hadKey)
            record[CDBResultClone::keyColumn()] = it->key;
        else
            record.erase(CDBResultClone::keyColumn());
        // The flags are set after the pairs, so that they end up as saved whatever restoring the
        // pairs did to them.
        if (it->deleted)
            record.markDeleted();
        else
            record.clearDeleted();
        record.setModified(it->modified);
        record.setLoaded(it->loaded);
    }
    journal.entries.clear();
    journal.records.clear();
}

// Copies the primary keys of referenced records into the record's foreign-key columns and tells
// whether a column changed. New targets are written first, because they have no key before;
// targets already stored are not written, even when modified.
bool CFbFacade::_resolveForeignKeys(const CDBClonePtr& record, CFbTransaction& transaction,
                                    Journal& journal, std::set<const void*>& visiting) {
    CDBForeignKeyMap* keys = record->foreignKeys();
    if (keys == nullptr)
        return false;
    bool changed = false;
    for (auto& [column, value] : *keys) {
        const CDBClonePtr target = value.record();
        if (!target.isValid())
            continue;
        const auto* prototype = dynamic_cast<const CFbTablePrototype*>(target->prototype());
        if (prototype != nullptr && prototype->isTransient())
            continue;
        if (target->isNew())
            _write(target, transaction, journal, visiting);
        // Still new when it is deleted or already being written further up, as in a circle of two
        // new records. There is no key to refer to, so the column stays as it was.
        if (target->isNew())
            continue;
        const std::string key = std::to_string(target->primaryKey());
        // Saved and changed only on a real difference, so a record whose references are unchanged
        // causes no update.
        if (record->get(column) != key) {
            _save(journal, record);
            (*record)[column] = key;
            changed = true;
        }
    }
    return changed;
}

// Writes one record as a delete, an insert or an update, whichever its flags ask for, after the
// new records it refers to. The journal gets its state before each change, but undoing is left to
// the caller.
void CFbFacade::_write(const CDBClonePtr& record, CFbTransaction& transaction, Journal& journal,
                       std::set<const void*>& visiting) {
    // Each record is taken once per commit, which ends the recursion when records refer to each
    // other in a circle.
    if (!visiting.insert(record.get()).second)
        return;
    const auto* prototype = dynamic_cast<const CFbTablePrototype*>(record->prototype());
    if (prototype != nullptr && prototype->isTransient())
        return;
    Table& t = _table(prototype != nullptr ? prototype->table().name() : record->tableName());
    if (record->isDeleted()) {
        // A record created and deleted before it was stored has no row to remove.
        if (record->isNew())
            return;
        _save(journal, record);
        CFbTableStatement& remove = _standard(t, CDBTagNames::deleteWithoutCursor());
        remove.bind(record.get(), nullptr, transaction);
        remove.statement().execute(transaction);
        record->setModified(false);
        return;
    }
    // Comes before the record's own statement, so that the referenced rows exist and the
    // foreign-key columns are filled when it is bound.
    const bool keysChanged = _resolveForeignKeys(record, transaction, journal, visiting);
    if (record->isNew()) {
        // Unless a reference was resolved before (saved whole then), the insert changes only
        // the record's key.
        _save(journal, record, true);
        // A key reserved before is the table generator's too; it is used once.
        int64_t key = record->reservedKey();
        record->reserveKey(0);
        if (key == 0)
            key = _takeKey(t, transaction, "CFbFacade::_write");
        // The upper limit is 2147483647, the largest signed 32-bit number, although the record
        // takes the key unsigned.
        if (key <= 0 || key > std::numeric_limits<int32_t>::max())
            QEL_THROW(CException, "CFbFacade::_write",
                      CMessage("Cannot store a record in table '%1'.") << t.info->name(),
                      CMessage("The table's generator has no 32-bit key left."));
        // The key goes into the record before the insert is bound, since the statement takes its
        // values from the record.
        record->setPrimaryKey(static_cast<uint32_t>(key));
        CFbTableStatement& insert = _standard(t, CDBTagNames::insertAllFields());
        insert.bind(record.get(), nullptr, transaction);
        insert.statement().execute(transaction);
    } else if (record->isModified() || keysChanged) {
        _save(journal, record);
        CFbTableStatement& update = _standard(t, CDBTagNames::updateWithoutCursor());
        update.bind(record.get(), nullptr, transaction);
        update.statement().execute(transaction);
        // An update that meets no row is not an error to the engine. Without this test a change to
        // a row deleted elsewhere would be lost silently.
        if (update.statement().affected() == 0)
            QEL_THROW(CException, "CFbFacade::_write",
                      CMessage("Cannot update record %1 of table '%2'.")
                          << record->primaryKey() << t.info->name(),
                      CMessage("The row is not in the table."));
    } else {
        // Neither new nor changed: nothing is written, and the flags stay as they are.
        return;
    }
    record->setModified(false);
    record->setLoaded(true);
}

bool CFbFacade::commitClone(const CDBClonePtr& record, int32_t) {
    return _guard([&] {
        _requireOpen("CFbFacade::commitClone");
        if (!record.isValid())
            QEL_THROW(CException, "CFbFacade::commitClone", CMessage("Cannot commit a record."),
                      CMessage("No record was given."));
        std::set<const void*> visiting;
        // Within a table work the record joins its transaction and journal, and nothing is
        // committed before the outermost level ends.
        if (_workDepth > 0) {
            if (_workFailed || _work == nullptr)
                QEL_THROW(CException, "CFbFacade::commitClone",
                          CMessage("Cannot commit record %1 of table '%2'.")
                              << record->primaryKey() << record->tableName(),
                          CMessage("The table work it belongs to has failed."));
            try {
                _write(record, *_work, *_workJournal, visiting);
            } catch (...) {
                // One failure fails the whole work: it is rolled back at once, and the records
                // written earlier in it are restored too. The mark makes later commits fail until
                // the work is over.
                _workFailed = true;
                _endWork(false);
                throw;
            }
            return true;
        }
        auto write = _attachment->begin(CFbAttachment::Access::Write);
        Journal journal;
        try {
            _write(record, *write, journal, visiting);
            write->commit();
        } catch (...) {
            // Undoes the rows first and then the records in memory, including referenced ones that
            // were written along.
            write->rollback();
            _restore(journal);
            throw;
        }
        return true;
    });
}

// Reads the row again into the existing record, so that whoever holds it sees the stored values. A
// row that is gone is an error.
bool CFbFacade::_reread(const CDBClonePtr& record) {
    const auto* prototype = dynamic_cast<const CFbTablePrototype*>(record->prototype());
    Table& t = _table(prototype != nullptr ? prototype->table().name() : record->tableName());
    CFbTableStatement& statement = _standard(t, CDBTagNames::selectWithPrimaryKey());
    CFbTransaction& transaction = _readContext();
    statement.bind(record.get(), nullptr, transaction);
    auto rows = statement.open(transaction);
    if (!rows->fetch())
        QEL_THROW(CException, "CFbFacade::_reread",
                  CMessage("Cannot read record %1 of table '%2'.") << record->primaryKey()
                                                                   << t.info->name(),
                  CMessage("The row is not in the table."));
    statement.rowLayout().fill(*record, statement.statement().output(), *_attachment,
                               transaction);
    rows->close();
    // The columns may now hold other keys, so the records loaded for the old ones no longer count
    // as current.
    if (record->foreignKeys() != nullptr)
        record->foreignKeys()->setAllStale(true);
    record->setModified(false);
    record->setLoaded(true);
    return true;
}

bool CFbFacade::refreshClone(const CDBClonePtr& record, int32_t) {
    return _guard([&] {
        _requireOpen("CFbFacade::refreshClone");
        if (!record.isValid())
            QEL_THROW(CException, "CFbFacade::refreshClone", CMessage("Cannot refresh a record."),
                      CMessage("No record was given."));
        const auto* prototype = dynamic_cast<const CFbTablePrototype*>(record->prototype());
        // Neither a new nor a transient record has a row to read, so there is nothing to do and
        // the call succeeds.
        if (record->isNew() || (prototype != nullptr && prototype->isTransient()))
            return true;
        return _reread(record);
    });
}

bool CFbFacade::rollbackClone(const CDBClonePtr& record, int32_t) {
    return _guard([&] {
        _requireOpen("CFbFacade::rollbackClone");
        if (!record.isValid())
            QEL_THROW(CException, "CFbFacade::rollbackClone",
                      CMessage("Cannot roll back a record."), CMessage("No record was given."));
        const auto* prototype = dynamic_cast<const CFbTablePrototype*>(record->prototype());
        record->clearDeleted();
        // Without a stored row there are no old values to return to: the record keeps its current
        // ones and just loses its marks.
        if (record->isNew() || (prototype != nullptr && prototype->isTransient())) {
            record->setModified(false);
            return true;
        }
        return _reread(record);
    });
}

// Opens a level of table work. Only the outermost begins the transaction and the journal; inner
// levels count up and share them. Exceptions reach the caller, as there is no _guard.
void CFbFacade::beforeTableWork(const std::string&, int32_t, bool) {
    _requireOpen("CFbFacade::beforeTableWork");
    if (_workDepth++ > 0)
        return;
    _workFailed = false;
    _workJournal = std::make_unique<Journal>();
    try {
        _work = _attachment->begin(CFbAttachment::Access::Write);
    } catch (CException&) {
        // Takes the level back, since the caller will not end a work that did not begin.
        --_workDepth;
        _workJournal.reset();
        _checkLost();
        throw;
    }
}

void CFbFacade::signalTable(const std::string&, int32_t code) {
    // Only code 2 ends a level, and without an open level it is ignored. Two levels need two such
    // signals, the second of which commits.
    if (code != 2 || _workDepth == 0)
        return;
    if (--_workDepth > 0)
        return;
    const bool failed = _workFailed;
    _workFailed = false;
    // The work was already rolled back after a failure or a loss, so ending its last level has
    // nothing left to do.
    if (_work == nullptr)
        return;
    try {
        _endWork(!failed);
    } catch (CException&) {
        _checkLost();
        throw;
    }
}

// Rolls the whole work back at once, whatever the depth. With two levels open the depth falls to 1
// and the work stays marked as failed, so the outer level can commit nothing and its final signal
// just ends it.
void CFbFacade::afterTableFailure(const std::string&) {
    if (_workDepth == 0)
        return;
    if (_work != nullptr)
        _endWork(false);
    _workFailed = --_workDepth > 0;
}

// Cursors keep a bare pointer to their transaction and must be closed before it ends. Those opened
// in the standing read transaction are left alone.
void CFbFacade::_closeCursorsOf(CFbTransaction* transaction) {
    if (_fastSelect != nullptr && _fastSelect->transaction == transaction)
        _fastSelect.reset();
    if (_lastSelect != nullptr && _lastSelect->transaction == transaction)
        _lastSelect.reset();
}

void CFbFacade::_endWork(bool commit) {
    _closeCursorsOf(_work.get());
    // Moved out of the members first, so the facade is out of the work even when the commit or
    // rollback throws, and reads go back to the standing transaction.
    std::unique_ptr<CFbTransaction> work = std::move(_work);
    std::unique_ptr<Journal> journal = std::move(_workJournal);
    if (commit) {
        try {
            work->commit();
            return;
        } catch (...) {
            // A failed commit ends like a rollback, with the records restored, and the error then
            // goes on to the caller.
            work->rollback();
            _restore(*journal);
            throw;
        }
    }
    work->rollback();
    _restore(*journal);
}

// Sets the generator in the open table work or in a transaction of its own. Values outside 0 to
// 2147483647 are refused before anything changes.
void CFbFacade::setSequence(int64_t value, const std::string& prototype) {
    if (value < 0 || value > std::numeric_limits<int32_t>::max())
        QEL_THROW(CException, "CFbFacade::setSequence",
                  CMessage("Cannot set the sequence of '%1'.") << prototype,
                  CMessage("The value does not fit 32 bits."));
    Table& t = _table(prototype);
    // The generator may move below the block's keys: they are not handed out any more.
    t.nextKey = 0;
    t.lastKey = -1;
    CFbTableStatement& statement = _standard(t, CDBTagNames::setPkGeneratorValue());
    CStringMap arguments;
    arguments.setInt64(CDBTagNames::setGenValue(), value);
    if (_work != nullptr) {
        statement.bind(nullptr, &arguments, *_work);
        statement.statement().execute(*_work);
        return;
    }
    auto write = _attachment->begin(CFbAttachment::Access::Write);
    statement.bind(nullptr, &arguments, *write);
    statement.statement().execute(*write);
    write->commit();
}

// Gives a new record its key ahead of the insert. Asking again returns the same key, _write uses
// it up, and a record that is already stored gets 0.
uint32_t CFbFacade::reserveKey(const CDBClonePtr& record, const std::string& prototype) {
    _requireOpen("CFbFacade::reserveKey");
    if (!record.isValid() || !record->isNew())
        return 0;
    if (record->reservedKey() == 0)
        record->reserveKey(takeKey(prototype));
    return record->reservedKey();
}

uint32_t CFbFacade::takeKey(const std::string& prototype) {
    _requireOpen("CFbFacade::takeKey");
    Table& t = _table(prototype);
    const int64_t key = _inWork(
        [&](CFbTransaction& transaction) { return _takeKey(t, transaction, "CFbFacade::takeKey"); });
    // Reported as 0, which is no valid key, instead of an exception; _write in turn refuses such a
    // value.
    if (key <= 0 || key > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<uint32_t>(key);
}

// Runs a statement that returns a single generator value. The text in the first output column is
// parsed, and a missing row or a text that is no number throws.
int64_t CFbFacade::_generatorValue(CFbStatement& statement, CFbTransaction& transaction,
                                   const char* method, const char* what) {
    // Through a cursor: run as a singleton, the engine checks for a second row by raising and
    // catching an error inside, which costs more than the generator step itself.
    std::unique_ptr<CFbResultSet> rows = statement.open(transaction);
    if (!rows->fetch())
        QEL_THROW(CException, method, CMessage("Cannot read %1.") << what,
                  CMessage("The generator returned no row."));
    const int64_t value =
        integerOf(statement.output().text(0, *_attachment, transaction), method, what);
    rows->close();
    return value;
}

// Empties the block, as its remaining keys are lower than the value returned and would come out of
// order afterwards. Those keys are skipped for good.
int64_t CFbFacade::_nextKey(Table& table, CFbTransaction& transaction, const char* method,
                            const char* what) {
    // The exact next value: the keys of this facade's block lie below it and are not taken.
    table.nextKey = 0;
    table.lastKey = -1;
    return _generatorValue(_standard(table, CDBTagNames::nextPkFromGenerator()).statement(),
                           transaction, method, what);
}

void CFbFacade::setKeyBlock(uint32_t values) {
    // 0 counts as 1, which turns blocks off.
    _keyBlock = std::max<int64_t>(1, values);
    for (auto& [name, table] : _tables) {
        // The step is written into the prepared text, so a new block size needs a new statement.
        // Keys left of the old block are given up.
        table->keyBlock.reset();
        table->nextKey = 0;
        table->lastKey = -1;
    }
}

// Hands out the next key of the table, from memory while the block lasts. Keys left over when the
// facade closes are not used again, so gaps are normal.
int64_t CFbFacade::_takeKey(Table& table, CFbTransaction& transaction, const char* method) {
    if (_keyBlock == 1)
        return _generatorValue(_standard(table, CDBTagNames::nextPkFromGenerator()).statement(),
                               transaction, method, "the next key");
    if (table.nextKey > table.lastKey) {
        // The generator is named after its table, whose name comes from the schema.
        if (table.keyBlock == nullptr)
            table.keyBlock = _attachment->prepare(
                _readContext(),
                "SELECT GEN_ID(" + table.info->name() + "," + std::to_string(_keyBlock) +
                    ") FROM RDB$DATABASE",
                "key block of " + table.info->name());
        // The step is outside the transaction: a rollback leaves the block taken.
        const int64_t last = _generatorValue(*table.keyBlock, transaction, method, "the next key");
        // The generator returns the end of the block: at 40 with a block of 10 it gives 50, and
        // the keys 41 to 50 are handed out.
        table.nextKey = last - _keyBlock + 1;
        table.lastKey = last;
    }
    return table.nextKey++;
}

// Returns the generator's exact next value and not one from the block. Unlike takeKey it accepts 0
// and throws when the value does not fit.
int64_t CFbFacade::nextSequence(const std::string& prototype) {
    Table& t = _table(prototype);
    const int64_t value = _inWork([&](CFbTransaction& transaction) {
        return _nextKey(t, transaction, "CFbFacade::nextSequence", "the next value");
    });
    if (value < 0 || value > std::numeric_limits<int32_t>::max())
        QEL_THROW(CException, "CFbFacade::nextSequence",
                  CMessage("Cannot take the next value of the sequence of '%1'.") << prototype,
                  CMessage("The value does not fit 32 bits."));
    return value;
}

} // namespace qel::host
