// class_a/oodb_persistence/CPrstDBProxy.cpp
#include "class_a/oodb_persistence/CPrstDBProxy.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBRowRange.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb_persistence/CDBTableGroupFileReader.h"
#include "class_a/oodb_persistence/CDBTableGroupSpec.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstFromConverter.h"
#include "class_a/oodb_persistence/CPrstNoRecordException.h"
#include "class_a/oodb_persistence/CPrstSelectArgs.h"
#include "class_a/standard/CNumberConversion.h"

namespace qel {

namespace {

// The one argument "PK" of the key statements.
CStringMap keyArgument(int32_t key) {
    // The key is bound as text, as the values of a CStringMap are. A select of all records passes
    // -1 here, a select of one record its own key.
    CStringMap arguments(true);
    arguments[CDBTagNames::pk()] = CNumberConversion::int32ToString(key);
    return arguments;
}

// What create throws when the key's records are not exactly one.
const char* const kNoInstance = "Cannot create persistent object instance.";
// Takes the number of records, the table and the key in that order: two records of key 7 in table
// X give "Database inconsistency with 2 matches for <X,7>."
const char* const kMatches = "Database inconsistency with %1 matches for <%2,%3>.";

} // namespace

// The session must already have its facade and database path, because the table name is asked for
// here. Later calls and messages use that _table, not the name given.
CPrstDBProxy::CPrstDBProxy(const std::string& name, const CDBTypeStringMap& columnTypes,
                           CPrstDBSession* session)
    : _columnTypes(columnTypes), _session(session), _name(name) {
    _table = _session->facade()->tableName(_session->databasePath(), name);
}

CPrstDBProxy::~CPrstDBProxy() = default;

// Only the key -1 means every record; another negative key is compared as it stands. Key 7 with "A
// = 1 OR B = 2" gives "(A = 1 OR B = 2) AND (T.PK = 7)"; without the parentheses the AND would
// bind to B = 2 alone.
std::string CPrstDBProxy::_whereClause(int32_t key, const std::string& where) {
    const std::string condition =
        key == -1 ? std::string("T.PK >= 0") : "T.PK = " + CNumberConversion::int32ToString(key);
    // Parenthesised both: no text of the caller's reaches beyond its own condition.
    return where.empty() ? condition : "(" + where + ") AND (" + condition + ")";
}

// Used for error texts only, so a null record or one without a key column gives "-1" instead of a
// second failure that would hide the first.
std::string CPrstDBProxy::_keyText(const CDBClonePtr& record) const {
    if (!record.isValid() || !record->exists(CDBTagNames::pk()))
        return "-1";
    return record->get(CDBTagNames::pk());
}

// emplace leaves an entry that is already filed untouched, and the prepared mark is then set on
// whichever entry the map holds. Marking the caller's spec would not reach the map's copy.
void CPrstDBProxy::_registerTag(const CDBTagSpecs& spec) {
    auto it = _openTags.emplace(spec.name(), spec).first;
    it->second.setPrepared(true);
}

// Files the statement without opening it; _openNamed does that on first use. The table's sequence
// number is set on a copy, so the caller's spec stays as it was, and the copy is wrapped in a
// CDBTagSpecs under the same tag because _openTags holds only those.
void CPrstDBProxy::addStatement(const CDBTagSpec& statement) {
    if (hasStatement(statement.tag()))
        return;
    CDBTagSpec spec = statement;
    spec.setTableSeqNr(tableSequenceNumber());
    CDBTagSpecs entry(spec.tag(), 0);
    entry.insert(spec.tag(), spec);
    _registerTag(entry);
}

// The facade is asked first because named statements pass here on each use, not just the first. A
// statement that is already open is thus not opened again.
bool CPrstDBProxy::_openStatement(CDBTagSpecs& spec) {
    CDBFacadePtr facade = _session->facade();
    if (facade->isStatementOpen(_table, spec))
        return true;
    return facade->openStatement(_table, spec);
}

// Runs once for the proxy. The flag is set after the loop whichever way it ended, so later
// operations pay only for the test at the top. Operations that may need a queued statement call
// this before they turn to the facade.
void CPrstDBProxy::_openQueuedStatements() {
    if (_queuedOpened)
        return;
    for (CDBTagSpecs& spec : _queuedTags)
        if (!_openStatement(spec))
            break;
    _queuedOpened = true;
}

// Puts the facade's text in brackets behind the reason, as in "Unable to commit record ...
// (text)". It must be called before another facade call can replace that last failure.
CMessage CPrstDBProxy::_failure(CMessage reason) const {
    const std::string why = _session->facade()->lastFailure();
    if (why.empty())
        return reason;
    return CMessage("%1 (%2)") << reason.text() << why;
}

// For callers whose message already names the operation and the table. The facade's text passes as
// an argument of "%1", not as the format itself, so a percent sign in it is not taken for a
// placeholder.
CMessage CPrstDBProxy::_failure() const {
    const std::string why = _session->facade()->lastFailure();
    if (why.empty())
        return CMessage("The operation failed.");
    return CMessage("%1") << why;
}

bool CPrstDBProxy::refresh(const CDBClonePtr& record, int32_t mode) {
    // Dropped before the facade is asked, so a refused refresh also leaves no older copy for a
    // later create to take.
    _readAhead.clear();
    _openQueuedStatements();
    if (_session->facade()->refreshClone(record, mode))
        return true;
    QEL_THROW(CDBException<14>, "CPrstDBProxy::refresh", CMessage("Cannot refresh clone."),
              _failure(CMessage("Unable to refresh record with primary key %1 in table '%2'.")
                       << _keyText(record) << _table));
}

bool CPrstDBProxy::commit(const CDBClonePtr& record, int32_t mode) {
    // Cleared first for the same reason in commit and rollback: whatever the outcome, the next
    // load of this key has to come from the database and not from a row fetched before the change.
    _readAhead.clear();
    _openQueuedStatements();
    if (_session->facade()->commitClone(record, mode))
        return true;
    // Reached only when the facade refuses by returning false. The test is needed because the
    // record may be null, and the flag has to be cleared before the throw leaves the method.
    if (record.isValid())
        record->setModified(false);
    QEL_THROW(CDBException<14>, "CPrstDBProxy::commit", CMessage("Cannot commit clone."),
              _failure(CMessage("Unable to commit record with primary key %1 in table '%2'.")
                       << _keyText(record) << _table));
}

bool CPrstDBProxy::rollback(const CDBClonePtr& record, int32_t mode) {
    _readAhead.clear();
    _openQueuedStatements();
    if (_session->facade()->rollbackClone(record, mode))
        return true;
    // As in commit, the record stops counting as modified even though the operation failed, and
    // the exception alone carries the news to the caller.
    if (record.isValid())
        record->setModified(false);
    QEL_THROW(CDBException<14>, "CPrstDBProxy::rollback", CMessage("Cannot roll back clone."),
              _failure(CMessage("Unable to roll back record with primary key %1 in table '%2'.")
                       << _keyText(record) << _table));
}

// Hands on the facade's pointer as it came and makes no exception of its own, unlike
// createTraverse, which reports a refusal by throwing.
CDBClonePtr CPrstDBProxy::newRecord(bool transient) {
    _openQueuedStatements();
    return _session->facade()->newRecord(transient, _table, 0);
}

// Works through the traverse tag that the derived class set with setTraverseTag, so that must have
// happened before the first call. Returns true or throws; false is not a result callers meet.
bool CPrstDBProxy::createTraverse(int32_t levels, bool transient, CDBRecordBatch& batch) {
    _openQueuedStatements();
    if (_session->facade()->createTraverse(_table, _traverseTag, batch, 1, levels, transient))
        return true;
    QEL_THROW(CDBException<14>, "CPrstDBProxy::createTraverse",
              CMessage("Cannot create new database records."),
              CMessage("Unable to create a new nested record in table '%1'.") << _table);
}

// Takes a row read ahead when there is one for the key, and only otherwise asks the database.
// `record` is assigned only on success, so after a throw from the checks below it still holds what
// the caller passed in.
CDBClonePtr& CPrstDBProxy::create(CDBClonePtr& record, int32_t key, int32_t mode) {
    if (_readAhead.takeRecord(key, record))
        return record;
    // Two are asked for so that a duplicate key shows.
    CDBRecordBatch batch;
    // An empty batch is no failure for _selectKey; it throws only when the facade refuses. The
    // number of records is judged here: none, exactly one, or more.
    _selectKey(key, mode, 2, batch, "CPrstDBProxy::create");
    if (batch.empty()) {
        // A type of its own, so that callers that may find none tell it by its type.
        CPrstNoRecordException none(_table, key);
        // The exception carries the table and key for foundNone, so it is constructed with them
        // and filled by hand, then thrown as its own type. Handlers of CException still catch it.
        fillException(none, QEL_SITE, typeName<decltype(this)>(), "CPrstDBProxy::create",
                      CMessage(kNoInstance), 0, CException::Error, this);
        none.setReason(CMessage(kMatches) << 0u << _table << key);
        throw none;
    }
    if (batch.size() != 1)
        QEL_THROW(CDBException<14>, "CPrstDBProxy::create", CMessage(kNoInstance),
                  CMessage(kMatches) << static_cast<uint32_t>(batch.size()) << _table << key);
    record = batch[0];
    return record;
}

// One record is enough for the answer, so a duplicate key also gives true here where create would
// throw.
bool CPrstDBProxy::isStored(int32_t key, int32_t mode) {
    CDBRecordBatch batch;
    _selectKey(key, mode, 1, batch, "CPrstDBProxy::isStored");
    return !batch.empty();
}

// Shared by create and isStored, which differ in the count and in the method named in the
// exception. The spec is local: neither the open fast select nor the last select changes, so a
// create between two selectNext calls leaves their continuation alone.
void CPrstDBProxy::_selectKey(int32_t key, int32_t mode, int32_t count, CDBRecordBatch& batch,
                              const char* method) {
    CDBSelectSpec spec;
    spec.setStatement(_createTag);
    spec.setFields("*");
    spec.setArguments(keyArgument(key));
    spec.setKind(CDBSelectSpec::kSelect);
    _openQueuedStatements();
    if (!_session->facade()->fastSelect(spec, batch, mode, 0, count, _table, 3))
        QEL_THROW(CDBException<14>, method,
                  CMessage("Cannot create a clone from an existing database record."),
                  CMessage("Unable to find record with primary key %1 in table '%2'.")
                      << key << _table);
}

// Decides by the dynamic type, so it needs the exception as caught by reference. A copy made as a
// plain CException has lost that type and gives false.
bool CPrstDBProxy::foundNone(CException& e) {
    return dynamic_cast<const CPrstNoRecordException*>(&e) != nullptr;
}

// For a load that creates other objects on its way: a missing record of another table or key
// passes through the same handler, and only the comparison of both tells it from the caller's own.
bool CPrstDBProxy::foundNone(CException& e, const std::string& table, int32_t key) {
    const auto* none = dynamic_cast<const CPrstNoRecordException*>(&e);
    return none != nullptr && none->table() == table && none->key() == key;
}

// Levels decide first, then the where text. With levels of 2 and a where text the traversal runs
// and applies the text itself; the fast select is left for the call with neither.
bool CPrstDBProxy::select(int32_t levels, const std::string& where, const CPrstSelectArgs& args,
                          int32_t mode, CDBRecordBatch& batch, int32_t count) {
    // Cleared before anything can throw, so a failed select does not leave selectNext following an
    // earlier fast select.
    _fastSelectOpen = false;
    _openQueuedStatements();
    if (levels > 0)
        return _selectTraverse(-1, levels, where, args, mode, count, batch);
    if (!where.empty())
        return _select(-1, where, mode, batch, count);
    // The key argument is -1, below the keys the plain condition "T.PK >= 0" admits, so the select
    // starts at the first record.
    const bool result =
        fastSelect(CDBTagNames::fastSelectPkGt(), keyArgument(-1), count, batch, 2, 2);
    // Set only after fastSelect returns, because _fastSelect clears the flag at its start and
    // throws on a refusal. Set earlier, it would be lost and selectNext would continue the wrong
    // select.
    _fastSelectOpen = true;
    return result;
}

// The same order of choice as select, narrowed to one key. A where text is joined to the key
// condition, so the record must satisfy both. The last case asks for one record, whatever count
// was given.
bool CPrstDBProxy::selectByKey(int32_t key, int32_t levels, const std::string& where,
                               const CPrstSelectArgs& args, int32_t mode, CDBRecordBatch& batch,
                               int32_t count) {
    _fastSelectOpen = false;
    _openQueuedStatements();
    if (levels > 0)
        return _selectTraverse(key, levels, where, args, mode, count, batch);
    if (!where.empty())
        return _select(key, where, mode, batch, count);
    return fastSelect(CDBTagNames::selectWithPrimaryKey(), keyArgument(key), 1, batch, mode, 3);
}

// The flag alone picks the way: set by select's fast case, cleared by the other selects and by
// execute. The two ways also differ on refusal, as the fast one returns false and the other
// throws.
bool CPrstDBProxy::selectNext(CDBRecordBatch& batch, int32_t count) {
    if (_fastSelectOpen)
        return _fastSelectNext(count, batch);
    return _selectNext(batch, count);
}

bool CPrstDBProxy::_fastSelectNext(int32_t count, CDBRecordBatch& batch) {
    return _session->facade()->fastSelectNext(_openFastSelect, batch, 4, 0, count, _table);
}

// Continues from _lastSelect, which _select, _selectTraverse and the count methods replace. A
// count between two pages therefore changes what comes next.
bool CPrstDBProxy::_selectNext(CDBRecordBatch& batch, int32_t count) {
    if (_session->facade()->selectNext(_lastSelect, batch, 3, 0, CDBTagNames::ascending(),
                                       CDBTagNames::selectedTagSort(), count, _table))
        return true;
    QEL_THROW(CDBException<14>, "CPrstDBProxy::_selectNext",
              CMessage("Cannot select next in table '%1'.") << _table,
              _failure());
}

bool CPrstDBProxy::_select(int32_t key, const std::string& where, int32_t mode,
                           CDBRecordBatch& batch, int32_t count) {
    CDBSelectSpec spec;
    spec.setStatement(_table);
    spec.setSelection(_whereClause(key, where));
    spec.setFields("*");
    spec.setKind(CDBSelectSpec::kSelect);
    if (_session->facade()->select(spec, batch, mode, 0, CDBTagNames::ascending(),
                                   CDBTagNames::pk(), count, _table)) {
        // Kept only once the facade has accepted it, as selectNext passes this same spec to fetch
        // the following records.
        _lastSelect = spec;
        return true;
    }
    // Emptied on failure, or a caller that catches the exception and calls selectNext would get
    // further records of an older select.
    _lastSelect = CDBSelectSpec();
    QEL_THROW(CDBException<14>, "CPrstDBProxy::_select",
              CMessage("Cannot execute select in table '%1'.") << _table,
              _failure());
}

// One builder for the select and the count, so with equal arguments both cover the same records
// and differ in kind only. The where text is joined with the key condition; the constraint is
// handed on separately and unchanged.
CDBSelectSpec CPrstDBProxy::_traverseSpec(int32_t key, const std::string& where,
                                          const std::string& constraint, int32_t kind) const {
    CDBSelectSpec spec;
    spec.setSelection(_whereClause(key, where));
    spec.setConstraint(constraint);
    spec.setStatement(_table);
    spec.setTraverseTag(_traverseTag);
    spec.setFields("*");
    spec.setKind(kind);
    return spec;
}

bool CPrstDBProxy::_selectTraverse(int32_t key, int32_t levels, const std::string& where,
                                   const CPrstSelectArgs& args, int32_t mode, int32_t count,
                                   CDBRecordBatch& batch) {
    const CDBSelectSpec spec = _traverseSpec(key, where, args.where(), CDBSelectSpec::kSelect);
    // Copied because the caller's arguments are const and the defaults have to be filled in. The
    // column and the order are defaulted separately: a caller who names only a column gets it
    // ascending.
    CPrstSelectArgs sorted(args);
    if (sorted.sortOrder().empty())
        sorted.setSortOrder(CDBTagNames::ascending());
    if (sorted.sortColumn().empty())
        sorted.setSortColumn(CDBTagNames::pk());
    // The bounds travel next to the count and are not merged with it; the facade receives both.
    const CDBRowRange range(args.lowerBound(), args.upperBound());
    if (_session->facade()->selectTraverse(spec, batch, _table, mode, levels, sorted.sortOrder(),
                                           sorted.sortColumn(), range, count)) {
        // selectNext continues the traversal.
        _lastSelect = spec;
        return true;
    }
    _lastSelect = CDBSelectSpec();
    QEL_THROW(CDBException<14>, "CPrstDBProxy::_selectTraverse",
              CMessage("Cannot execute select traverse from table '%1'.") << _table,
              _failure());
}

// Zero or negative levels give the plain count, which has no place for the constraint and ignores
// it. Both ways count across all keys, hence the -1.
int32_t CPrstDBProxy::selectCount(int32_t levels, const std::string& where,
                                  const std::string& constraint, int32_t mode) {
    _fastSelectOpen = false;
    _openQueuedStatements();
    if (levels <= 0)
        return _selectCount(-1, where, mode);
    return _selectCountTraverse(-1, levels, where, constraint, mode);
}

int32_t CPrstDBProxy::_selectCount(int32_t key, const std::string& where, int32_t mode) {
    CDBSelectSpec spec;
    spec.setStatement(_table);
    spec.setSelection(_whereClause(key, where));
    spec.setFields("*");
    spec.setKind(CDBSelectSpec::kCount);
    CDBRecordBatch batch;
    // The facade answers with a batch that holds the number as a column, so success here means
    // only that the statement ran. _getCountResult still has to find the number in it.
    if (_session->facade()->selectCount(spec, batch, mode, _table)) {
        _lastSelect = spec;
        return _getCountResult(batch);
    }
    _lastSelect = CDBSelectSpec();
    QEL_THROW(CDBException<14>, "CPrstDBProxy::_selectCount",
              CMessage("Cannot select in table '%1'.") << _table,
              _failure());
}

int32_t CPrstDBProxy::_selectCountTraverse(int32_t key, int32_t levels, const std::string& where,
                                           const std::string& constraint, int32_t mode) {
    const CDBSelectSpec spec = _traverseSpec(key, where, constraint, CDBSelectSpec::kCount);
    CDBRecordBatch batch;
    if (_session->facade()->selectCountTraverse(spec, batch, _table, mode, levels)) {
        _lastSelect = spec;
        return _getCountResult(batch);
    }
    QEL_THROW(CDBException<14>, "CPrstDBProxy::_selectCountTraverse",
              CMessage("Cannot select traverse count in table '%1'.") << _table,
              _failure());
}

// Accepts exactly one valid record with the count column. An empty batch, several records or a
// missing column go straight to the exception, so a caller never takes a failed count for zero.
int32_t CPrstDBProxy::_getCountResult(CDBRecordBatch batch) const {
    const std::string& column = CDBTagNames::count();
    if (batch.size() == 1 && batch[0].isValid() && batch[0]->exists(column)) {
        int32_t count = 0;
        try {
            // The column arrives as text: "42" becomes 42. Text the converter refuses with a
            // CException is caught and ends in the same exception as a missing column, so callers
            // have one failure to handle.
            CPrstFromConverter<std::string, int32_t>().convert(batch[0]->get(column), count);
            return count;
        } catch (CException&) {
            // Not a count: refused below.
        }
    }
    QEL_THROW(CPrstException<14>, "CPrstDBProxy::_getCountResult",
              CMessage("Cannot retrieve number of rows in table '%1'.") << _table,
              _failure());
}

bool CPrstDBProxy::fastSelect(const std::string& tag, const CStringMap& arguments, int32_t count,
                              CDBRecordBatch& batch, int32_t mode, int32_t kind) {
    // The spec is made in the open fast select's place, whose strings and pairs keep their
    // storage from the last select: the usual select repeats the last one's keys.
    return _fastSelect(_openFastSelect, tag, arguments, count, batch, mode, kind);
}

// Works in the spec it is given, the open fast select's or selectEvery's own, so each keeps its
// storage. It returns true or throws.
bool CPrstDBProxy::_fastSelect(CDBSelectSpec& spec, const std::string& tag,
                               const CStringMap& arguments, int32_t count, CDBRecordBatch& batch,
                               int32_t mode, int32_t kind) {
    _fastSelectOpen = false;
    // Resolved before the spec is touched. The name refers to either the caller's tag or
    // _genericName, and must be copied into the spec before another statement is resolved.
    const std::string& statement = _resolveStatement(tag, arguments);
    spec.setStatement(statement);
    // The spec is reused, so the fields this select does not need are emptied too; otherwise an
    // earlier value would go along with the new statement.
    spec.setSelection(std::string());
    spec.setFields("*");
    spec.setKind(CDBSelectSpec::kSelect);
    spec.setConstraint(std::string());
    _setArguments(spec, arguments);
    bool done = false;
    try {
        done = _session->facade()->fastSelect(spec, batch, mode, 0, count, _table, kind);
    } catch (...) {
        // A statement that failed must not be left as one to continue. The spec is emptied before
        // the exception goes on, and again below when the facade refuses by returning false.
        spec = CDBSelectSpec();
        throw;
    }
    if (done)
        return true;
    spec = CDBSelectSpec();
    QEL_THROW(CDBException<14>, "CPrstDBProxy::fastSelect",
              CMessage("Cannot fast select in table '%1'.") << _table,
              _failure());
}

CDBRecordBatch CPrstDBProxy::selectEvery(const std::string& tag, const CStringMap& arguments,
                                         int32_t mode) {
    constexpr int32_t kPage = 500;
    CDBRecordBatch rows;
    CDBRecordBatch page;
    // In a place of its own, whose pairs keep their storage for the next such select: a
    // transaction's look-ups alternate between it and the fast selects of the same table.
    // The open fast select ends; its pairs stay for the next one.
    _openFastSelect.setStatement(std::string());
    try {
        // On a throw the open fast select is emptied completely, its pairs included, while a
        // normal run has only taken away its statement.
        _fastSelect(_everySpec, tag, arguments, kPage, page, mode, 3);
    } catch (...) {
        _openFastSelect = CDBSelectSpec();
        throw;
    }
    _fastSelectOpen = false;
    // An empty page ends the loop, not a short one. With full pages, 1200 rows come as 500, 500
    // and 200, and a fourth request finds nothing. The page is cleared before each request so that
    // its rows are not appended twice.
    while (!page.empty()) {
        rows.append(page);
        page.clear();
        if (!_session->facade()->fastSelectNext(_everySpec, page, 4, 0, kPage, _table))
            QEL_THROW(CDBException<14>, "CPrstDBProxy::selectEvery",
                      CMessage("Cannot fast select in table '%1'.") << _table,
                      _failure());
    }
    // Takes only the statement away and leaves the keys, which lets _setArguments reuse them when
    // the next call has the same ones.
    _everySpec.setStatement(std::string());
    return rows;
}

void CPrstDBProxy::execute(const std::string& tag, const CStringMap& arguments, int32_t mode) {
    _fastSelectOpen = false;
    // Dropped before the statement is even resolved: it may change any row of the table, and
    // nothing here tells which.
    _readAhead.clear();
    // The open fast select ends; its pairs keep their storage for the next select, which
    // usually repeats their keys.
    _openFastSelect.setStatement(std::string());
    // Made in the last statement's place: a transaction's writes repeat the same keys.
    CDBSelectSpec& spec = _executeSpec;
    // The spec still holds the previous statement's pairs, so arguments, kind and statement are
    // all set again before the facade sees it. Selection and fields are not used by this method
    // and stay as they are.
    _setArguments(spec, arguments);
    spec.setKind(CDBSelectSpec::kExecute);
    spec.setStatement(_resolveStatement(tag, arguments));
    if (!_session->facade()->execute(spec, mode, _table))
        QEL_THROW(CDBException<14>, "CPrstDBProxy::execute",
                  CMessage("Cannot execute statement '%1' in table '%2'.") << tag << _table,
                  _failure());
}

// Runs in a spec of its own and asks for up to 10 rows. Whether resolving the statement throws or
// the facade refuses, the open fast select is emptied first, so no caller can continue it after a
// derived value.
bool CPrstDBProxy::fastDerived(const std::string& tag, const CStringMap& arguments,
                               CDBRecordBatch& batch, int32_t mode) {
    _fastSelectOpen = false;
    CDBSelectSpec spec;
    spec.setStatement(tag);
    spec.setArguments(arguments);
    spec.setFields("*");
    spec.setKind(CDBSelectSpec::kCount);
    try {
        spec.setStatement(_resolveStatement(tag, arguments));
    } catch (...) {
        _openFastSelect = CDBSelectSpec();
        throw;
    }
    const bool done = _session->facade()->fastSelect(spec, batch, mode, 0, 10, _table, 2);
    _openFastSelect = CDBSelectSpec();
    if (done)
        return true;
    QEL_THROW(CDBException<14>, "CPrstDBProxy::fastDerived",
              CMessage("Cannot derive column value in table '%1'.") << _table,
              _failure());
}

// With {PK=5} held and {PK=9} given, the sizes and keys agree, so only the text 5 is overwritten
// by 9. With {ID=9} the whole map is assigned instead.
void CPrstDBProxy::_setArguments(CDBSelectSpec& spec, const CStringMap& arguments) {
    // A caller may pass the spec's own map back, for example through openFastSelect(). There is
    // then nothing to copy.
    if (&arguments == &spec.arguments())
        return;
    if (!_sameKeys(spec.arguments(), arguments)) {
        spec.setArguments(arguments);
        return;
    }
    // The spec is this proxy's own: the values of its pairs are set in place, in turn.
    auto each = arguments.begin();
    // The values can be changed through the const view because they do not decide a map's order;
    // the keys do, and they are left alone. _sameKeys has made sure that both maps have the same
    // length, so `each` cannot run past the end.
    for (const auto& pair : spec.arguments())
        const_cast<std::string&>(pair.second) = (each++)->second;
}

bool CPrstDBProxy::_sameKeys(const CStringMap& held, const CStringMap& arguments) {
    // The same keys in the same order (which is then the held map's order, equal keys
    // included) and the same format: the values set in turn give what assigning the map gives.
    if (held.size() != arguments.size() || held.escape() != arguments.escape() ||
        held.separator() != arguments.separator())
        return false;
    // Safe to walk in step because the sizes were compared first. Once a key differs, in itself or
    // in its place, the caller falls back to assigning the map.
    auto each = arguments.begin();
    for (const auto& pair : held)
        if (pair.first != (each++)->first)
            return false;
    return true;
}

// Turns a tag into the name of an open statement or throws. Earlier failures are looked up before
// opening, so a statement that did not compile is not sent to the compiler again.
const std::string& CPrstDBProxy::_resolveStatement(const std::string& tag,
                                                   const CStringMap& arguments) {
    if (isGenericTag(tag)) {
        int32_t argumentCount = 0;
        // The name is kept in a member because a reference to it is returned; a local string would
        // be gone by then. Failures are filed under this name, not the tag, so one instance that
        // fails does not block the tag's other instances.
        _genericName = genericStatementName(tag, arguments, argumentCount);
        const std::string& name = _genericName;
        const auto failed = _failed.find(name);
        if (failed != _failed.end())
            QEL_THROW(CPrstException<1>, "CPrstDBProxy::fastSelect",
                      CMessage("Generic precompiled statement <%1,%2> deemed unusable.")
                          << tag << name,
                      CMessage("SQL compiler generated error '%1'.") << failed->second);
        if (!_openGeneric(tag, name, argumentCount)) {
            _recordFailure(name);
            QEL_THROW(CDBException<1>, "CPrstDBProxy::fastSelect",
                      CMessage("Unable to open generic precompiled statement <%1,%2>.")
                          << tag << name,
                      CMessage("Statement failed to compile."));
        }
        return name;
    }
    const auto failed = _failed.find(tag);
    if (failed != _failed.end())
        QEL_THROW(CPrstException<1>, "CPrstDBProxy::fastSelect",
                  CMessage("Precompiled statement %1, deemed unusable.") << tag,
                  CMessage("Error when compiled: %1") << failed->second);
    // An unknown tag throws inside _openNamed and so never reaches _recordFailure. It can still be
    // added with addStatement and used afterwards.
    if (!_openNamed(tag)) {
        _recordFailure(tag);
        QEL_THROW(CDBException<1>, "CPrstDBProxy::fastSelect",
                  CMessage("Unable to open precompiled statement '%1'.") << tag,
                  CMessage("Statement does not compile."));
    }
    return tag;
}

// The first failure's text is the one kept. Without an exception facade the text is empty, but the
// name is filed all the same, since its presence in _failed is what refuses the statement later.
void CPrstDBProxy::_recordFailure(const std::string& name) {
    if (_failed.count(name) != 0)
        return;
    CExceptionFacade* facade = _session->controller()->masterController()->exceptionFacade();
    _failed.emplace(name, facade != nullptr ? facade->texts(std::string()) : std::string());
}

// Returns the map's own entry, not a copy, because _openStatement takes it by a reference it may
// change.
CDBTagSpecs& CPrstDBProxy::_findFbTag(const std::string& name) {
    const auto it = _openTags.find(name);
    if (it == _openTags.end())
        QEL_THROW(CPrstException<14>, "CPrstDBProxy::fastSelect",
                  CMessage("Unable to find tag for precompiled statement '%1'.") << name,
                  CMessage("No such tag."));
    return it->second;
}

bool CPrstDBProxy::_openNamed(const std::string& name) {
    return _openStatement(_findFbTag(name));
}

// An instance seen before is used at once when it is marked prepared, without asking the facade. A
// new one is built for its number of arguments, filed and then opened.
bool CPrstDBProxy::_openGeneric(const std::string& tag, const std::string& name,
                                int32_t argumentCount) {
    const auto it = _openTags.find(name);
    if (it != _openTags.end()) {
        if (it->second.isPrepared())
            return true;
        const bool opened = _openStatement(it->second);
        it->second.setPrepared(opened);
        return opened;
    }
    CDBTagSpecs spec(name, 0);
    buildGenericTagSpec(tag, argumentCount, spec);
    // Filing marks the entry prepared before it is opened. If the opening then fails,
    // _resolveStatement records the name as failed, and that check comes before this method on the
    // next call.
    _registerTag(spec);
    // Looked up again because _registerTag filed a copy; the statement has to be opened on the
    // entry that later calls will find.
    return _openStatement(_openTags.find(spec.name())->second);
}

// The four notifications below share one order: rows read ahead are dropped first, then the facade
// is told. A load that follows the signal cannot take a row from before the table work.
void CPrstDBProxy::afterReload() {
    _readAhead.clear();
    _session->facade()->signalTable(_table, 5);
}

void CPrstDBProxy::afterTableWork() {
    _readAhead.clear();
    _session->facade()->signalTable(_table, 2);
}

// Dropped at the start as well as at the end of table work, so loads during the work do not see
// rows fetched before it.
void CPrstDBProxy::beforeTableWork(int32_t value, bool flag) {
    _readAhead.clear();
    _session->facade()->beforeTableWork(_table, value, flag);
}

void CPrstDBProxy::afterTableFailure() {
    _readAhead.clear();
    _session->facade()->afterTableFailure(_table);
}

// The group is tested before find is called, so a name the catalogue does not know gives false.
// Membership is judged by the facade's table name, not by name().
bool CPrstDBProxy::inTableGroup(const std::string& group) const {
    const CDBTableGroupFileReader& groups = _session->controller()->tableGroupReader();
    return groups.hasGroup(group) && groups.find(group).contains(_table);
}

} // namespace qel
