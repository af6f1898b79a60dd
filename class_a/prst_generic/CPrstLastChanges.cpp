// class_a/prst_generic/CPrstLastChanges.cpp
#include "class_a/prst_generic/CPrstLastChanges.h"

#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/standard/CStringMap.h"

namespace qel {

namespace {

// Stores and reads the last change of each object through four named statements on the key/value
// table's proxy. Look-ups and writes depend on available(), and without it they return nothing or
// do nothing. find() and keep() name the row through the same helper, and keepDeletion() joins
// them: it compares with the stored change and writes only if the deletion wins.
const char* const kFind = "sync_change.find";
const char* const kKeep = "sync_change.keep";
const char* const kPurge = "sync_change.purge";
const char* const kAll = "sync_change.deletions";

// The three values together identify one object; since find() and keep() both use this, a kept
// change is found again under the same names.
CStringMap naming(const std::string& recordClass, int family, const std::string& query) {
    CStringMap arguments(false);
    arguments.set("RCLASS", recordClass);
    arguments.setLong("FAMILY", family);
    arguments.set("QTEXT", query);
    return arguments;
}

// A column without a value falls back to the same default the struct has, and any nonzero DELETED
// counts as a deletion.
CPrstLastChanges::Change changeOf(const CDBClonePtr& row) {
    CPrstLastChanges::Change d;
    d.recordClass = row->getOr("RCLASS", "");
    d.family = static_cast<int>(row->getInt64Or("FAMILY", 0));
    d.query = row->getOr("QTEXT", "");
    d.time = CTimeT(row->getInt64Or("CHANGE_TIME", 0));
    d.server = static_cast<int32_t>(row->getInt64Or("SERVER", 0));
    d.deleted = row->getInt64Or("DELETED", 0) != 0;
    return d;
}

} // namespace

CPrstLastChanges::CPrstLastChanges(CPrstDBSession* session) : _session(session) {}

// Null without a session or without the table's proxy. The callers that use the result directly
// must have had true from available() first.
CPrstDBProxy* CPrstLastChanges::_proxy() const {
    if (_session == nullptr || !_session->hasProxy(CPrstKeyValue::keyValuesTable()))
        return nullptr;
    return (*_session)[CPrstKeyValue::keyValuesTable()];
}

// All four statements are required, so a database with just some of them counts as having none.
bool CPrstLastChanges::available() const {
    const CPrstDBProxy* proxy = _proxy();
    if (proxy == nullptr)
        return false;
    // Made once: every look-up and write asks.
    static const std::string names[] = {kFind, kKeep, kPurge, kAll};
    for (const std::string& name : names)
        if (!proxy->hasStatement(name))
            return false;
    return true;
}

std::optional<CPrstLastChanges::Change>
CPrstLastChanges::find(const std::string& recordClass, int family, const std::string& query) const {
    if (!available())
        return std::nullopt;
    static const std::string statement = kFind;
    const CDBRecordBatch rows =
        _proxy()->selectEvery(statement, naming(recordClass, family, query), kPrstDBMode);
    for (const CDBClonePtr& row : rows)
        if (row.isValid())
            return changeOf(row);
    return std::nullopt;
}

// The kind is set after the pairs are copied, so it replaces a pair already named "query". Rows
// are matched by this text, so each side has to build it here.
std::string CPrstLastChanges::queryText(const CStringMap& pairs, int kind) {
    CStringMap text(false);
    text.update(pairs);
    text.setLong("query", kind);
    return text.string();
}

void CPrstLastChanges::keep(const Change& change) const {
    if (!available())
        return;
    CStringMap arguments = naming(change.recordClass, change.family, change.query);
    arguments.setInt64("CHANGE_TIME", change.time.value());
    arguments.setLong("SERVER", change.server);
    arguments.setLong("DELETED", change.deleted ? 1 : 0);
    _proxy()->execute(kKeep, arguments, kPrstDBMode);
}

// With a stored change of time 100 from server 2, a deletion of time 100 from server 3 is dropped,
// while one from server 1 or 2 replaces it. A stored deletion of time 100 stays in either case,
// and any stored change of time 90 is replaced.
void CPrstLastChanges::keepDeletion(const Change& deletion) const {
    const auto found = find(deletion.recordClass, deletion.family, deletion.query);
    // Of the same time, the change of the lower server stays.
    if (found && (found->time > deletion.time ||
                  (found->time == deletion.time &&
                   (found->deleted || found->server < deletion.server))))
        return;
    // The flag is set on a copy, so the row is marked deleted whatever the caller left in it.
    Change kept = deletion;
    kept.deleted = true;
    keep(kept);
}

void CPrstLastChanges::purge(const CTimeT& before) const {
    if (!available())
        return;
    CStringMap arguments(false);
    arguments.setInt64("CHANGE_TIME", before.value());
    _proxy()->execute(kPurge, arguments, kPrstDBMode);
}

// The loop drops invalid rows but neither sorts nor filters by family, so the time order and the
// shared classes' rows have to come from the statement.
std::vector<CPrstLastChanges::Change> CPrstLastChanges::deletions(int family, const CTimeT& since) const {
    std::vector<Change> found;
    if (!available())
        return found;
    CStringMap arguments(false);
    arguments.setLong("FAMILY", family);
    arguments.setInt64("CHANGE_TIME", since.value());
    for (const CDBClonePtr& row : _proxy()->selectEvery(kAll, arguments, kPrstDBMode))
        if (row.isValid())
            found.push_back(changeOf(row));
    return found;
}

} // namespace qel
