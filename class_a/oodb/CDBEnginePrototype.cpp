// class_a/oodb/CDBEnginePrototype.cpp
#include "class_a/oodb/CDBEnginePrototype.h"

#include "class_a/oodb/CDBAccessorI.h"
#include "class_a/oodb/CDBBaseSession.h"
#include "class_a/oodb/CDBController.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBLargeBlobMap.h"
#include "class_a/oodb/CDBNumericContext.h"
#include "class_a/oodb/CDBRecordAccess.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb/CDBTagSpecs.h"
#include "class_a/oodb/CDBTransactionVisitor.h"
#include "class_a/oodb/CDBVisitProgress.h"
#include "class_a/standard/CException.h"

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

namespace {

// Implements what engines share when they make, cache and walk the records of one table. A walk
// goes through accept, where the visitor picks the records and this class only drives the loop;
// visitAndRegister and firstVisited build on it and read the visitor's batch afterwards. The key
// context follows newly cached records, while the cached-key methods step through the record cache
// by key. Nothing here locks, so a prototype has to stay with one thread.
std::unique_ptr<CDBNumericContext> primaryKeyContext() {
    return std::make_unique<CDBNumericContext>(CDBTagNames::primaryTag(), CDBTagNames::pk(), 0);
}

/// The folder part of a path; "." without one.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "data/a.dbf" gives "data" and "a.dbf" gives "."; for "/a.dbf" the slash itself is kept,
    // because the part before it is empty.
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

CDBEnginePrototype::CDBEnginePrototype()
    : _keyContext(primaryKeyContext()), _secondKeyContext(primaryKeyContext()) {}

CDBEnginePrototype::CDBEnginePrototype(const std::string& name, CDBBaseSession* session,
                                       std::unique_ptr<CDBLargeBlobMap> largeBlobs)
    : CDBResultPrototype(name, session, std::move(largeBlobs)), _keyContext(primaryKeyContext()),
      _secondKeyContext(primaryKeyContext()) {
    // Without a session, the setting of the base class stays.
    if (session != nullptr)
        setSkipFlush(session->flushDefault());
}

CDBEnginePrototype::~CDBEnginePrototype() = default;

bool CDBEnginePrototype::tableFileExists(const std::string& path) {
    const std::string file = path + CDBTagNames::tableFileExtension();
    // Opened without O_CREAT, so asking never creates the file.
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Other errors, such as a refused permission, do not show that the file is missing, so it
    // counts as existing.
    if (errno != ENOENT)
        return true;
    // Missing from an existing folder; a missing folder is a failure of its own.
    struct stat folder {};
    // ENOENT is also what a missing folder gives, hence the second look. If "/data" exists without
    // "t.dbf" the answer is false; if "/data" itself is missing it is true.
    return ::stat(folderOf(file).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode);
}

CDBResultClone* CDBEnginePrototype::createRecord(CDBTransactionVisitor& visitor) {
    return _cloneFactory.create(*this, visitor, nullptr, _dataPointer);
}

std::pair<CDBClonePtr, bool> CDBEnginePrototype::cacheRecord(int32_t key, CDBResultClone* record) {
    std::pair<CDBClonePtr, bool> result = CDBResultPrototype::cacheRecord(key, record);
    // When nothing new was cached, the context keeps its earlier key.
    if (result.second)
        _keyContext->setState(key);
    return result;
}

std::string CDBEnginePrototype::indexFileName(const std::string& tag) {
    std::ostringstream name;
    // Table "orders" with tag "pk" gives "orders_pk.mdx".
    name << tableName() << "_" << tag << CDBTagNames::indexFileExtension();
    return name.str();
}

void CDBEnginePrototype::blobColumnHook(const std::string&, const std::string&) {}

bool CDBEnginePrototype::accept(CDBTransactionVisitor& visitor) {
    const bool prepared = visitor.prepare(*this);
    // A failed prepare does not end the walk here; its result goes to the visitor, which can
    // answer end() at once. finish then still runs.
    CDBResultClone* record = visitor.first(prepared, *this);
    while (record != visitor.end()) {
        const uint8_t result = CDBRecordAccess::accept(*record, visitor);
        if (CDBVisitProgress* progress = visitor.progress())
            progress->progress(*record, result);
        // The visitor learns only whether the record's result was zero or not, and decides itself
        // how to go on.
        record = visitor.next(result != 0);
    }
    visitor.finish(*this);
    // The limit changes only the log; the result below is still the visitor's own.
    if (visitor.truncated()) {
        CDBBaseSession* owner = session();
        if (owner != nullptr && owner->controller() != nullptr)
            owner->controller()->log(
                CException::Warning,
                CMessage("The walk of table '%1' stopped at its limit of %2 records.")
                    << tableName() << static_cast<int>(visitor.limit()));
    }
    return visitor.result();
}

bool CDBEnginePrototype::firstCachedKey(int32_t& key) {
    const RecordCache& cache = recordCache();
    if (cache.empty())
        return false;
    key = cache.begin()->first;
    return true;
}

bool CDBEnginePrototype::nextCachedKey(int32_t& key) {
    const RecordCache& cache = recordCache();
    // The given key need not be cached itself, so a walk can go on after its current record has
    // left the cache. With keys 3, 7 and 9, key 5 moves to 7, while 9 answers false and stays
    // unchanged.
    const auto it = cache.upper_bound(key);
    if (it == cache.end())
        return false;
    key = it->first;
    return true;
}

std::string CDBEnginePrototype::nextStatementName(const std::string& base, bool advance) {
    if (advance) {
        ++_statementCounter;
        // One counter serves all bases: "a" gives "a#1", then "b" gives "b#2". Without advance the
        // base is ignored and "b#2" comes back, or an empty string before the first advance.
        _lastStatementName = base + "#" + std::to_string(_statementCounter);
    }
    return _lastStatementName;
}

bool CDBEnginePrototype::setKeyContext(const CDBNumericContext& context) {
    _keyContext.reset();
    _keyContext = std::make_unique<CDBNumericContext>(context);
    return true;
}

CDBRecordBatch* CDBEnginePrototype::visitAndRegister() {
    CDBBaseSession* owner = session();
    CDBTransactionVisitor* visitor = owner != nullptr ? owner->currentVisitor() : nullptr;
    if (visitor == nullptr)
        return nullptr;
    // The result is not looked at: the prototype is registered and the batch answered even after a
    // failed walk. The batch belongs to the visitor, so the caller must not delete it.
    accept(*visitor);
    owner->registerPrototype(tableName(), this);
    return &visitor->batch();
}

std::unique_ptr<CDBClonePtr> CDBEnginePrototype::firstVisited(CDBTransactionVisitor& visitor) {
    if (!accept(visitor) || visitor.batch().size() == 0)
        return nullptr;
    // The size test above guards this index. The new holder has its own reference, so the record
    // can outlive the batch.
    return std::make_unique<CDBClonePtr>(visitor.batch()[0]);
}

void CDBEnginePrototype::forEachBlobColumn() {
    for (const auto& [column, type] : columnTypes())
        if (type == CDBFieldType::dbTypeBinaryBlob())
            blobColumnHook(column, type);
}

std::string CDBEnginePrototype::columnList() const {
    std::string list;
    for (const auto& pair : columnTypes()) {
        // An empty list marks the first column, so no comma leads; without columns the result is
        // empty.
        if (!list.empty())
            list += ',';
        list += pair.first;
    }
    return list;
}

void CDBEnginePrototype::setAuxiliary(const std::string& key, const std::string& value) {
    _auxiliary.set(key, value);
}

bool CDBEnginePrototype::markPending(const std::string& key) {
    if (!_auxiliary.exists(key))
        return false;
    // Only queued here; the entry stays in the map until removePending runs.
    _pendingRemovals.push_back(key);
    return true;
}

void CDBEnginePrototype::removePending() {
    while (!_pendingRemovals.empty()) {
        // Erased before the pop, because back() refers to the string that pop_back destroys.
        _auxiliary.erase(_pendingRemovals.back());
        _pendingRemovals.pop_back();
    }
}

uint8_t CDBEnginePrototype::tagIndex(CDBDataPtr& dataPointer, const CDBTagSpecs& specs) {
    CDBAccessorI* accessor = dataPointer.accessor();
    if (accessor == nullptr)
        return 0;
    // The file name comes from this prototype's table, the accessor from the data pointer passed
    // in. Only the low byte is kept, so 258 comes back as 2; 0 is also the answer without an
    // accessor.
    return static_cast<uint8_t>(accessor->tagIndex(indexFileName(specs.name()), specs) & 0xFF);
}

CDBAccessorI* CDBEnginePrototype::releaseDataAccessor() {
    CDBAccessorI* accessor = _dataPointer.accessor();
    // Only the accessor's owner is cleared; the data pointer keeps the accessor, and dataAccessor
    // still answers it afterwards.
    if (accessor != nullptr)
        accessor->releaseOwner();
    return accessor;
}

} // namespace qel
