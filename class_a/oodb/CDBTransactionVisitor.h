// class_a/oodb/CDBTransactionVisitor.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb/CDBRecordBatch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class CDBAccessorI;
class CDBDataPtr;
class CDBEnginePrototype;
class CDBResultClone;
class CDBVisitProgress;

/// The visitor with which a record prototype walks its records for one database request, as an
/// engine derives it: it collects the records it produces in a batch and visits at most its
/// limit of records per walk. A walk that stops at the limit while records remain is marked as
/// truncated, so that nothing is dropped silently.
class CDBTransactionVisitor {
public:
    static constexpr int32_t kDefaultLimit = 200000;

    CDBTransactionVisitor();
    CDBTransactionVisitor(const CDBTransactionVisitor&) = delete;
    CDBTransactionVisitor& operator=(const CDBTransactionVisitor&) = delete;
    /// Deletes the batch.
    virtual ~CDBTransactionVisitor();

    /// Called after the walk; nothing here.
    virtual void finish(CDBEnginePrototype& prototype);
    /// The next record of the walk, or end(): none at the end of the prototype's records, when
    /// the limit is reached (the walk is then truncated if records remain) or when continue is
    /// false.
    virtual CDBResultClone* next(bool proceed);
    virtual CDBResultClone* end() { return nullptr; }
    /// The first record of the prototype, or end() when it has none or prepared is false; the
    /// walk's count starts again.
    virtual CDBResultClone* first(bool prepared, CDBEnginePrototype& prototype);
    /// Caches every record of the batch under its key, unless the key is cached.
    virtual void collect(CDBRecordBatch& batch, CDBEnginePrototype& prototype);
    /// A new visitor of the same kind, owned by the caller.
    virtual CDBTransactionVisitor* makeVisitor() = 0;
    /// Visits one record; the result goes to the progress callback and to next.
    virtual uint8_t visit(CDBResultClone& record) = 0;
    /// Whether the walk of the prototype goes ahead.
    virtual bool prepare(CDBEnginePrototype& prototype) = 0;
    /// Sets the modified and stale flags of each record.
    virtual void markRecords(bool flag, const std::vector<CDBResultClone*>& records);
    /// True for modes 0, 3, 6, 7 and 9; otherwise when the prototype caches no records.
    virtual bool needsRecords(CDBEnginePrototype& prototype);
    virtual bool readRecord(CDBClonePtr& record, CDBDataPtr& dataPointer);
    virtual bool readInto(CDBResultClone& record, CDBDataPtr& dataPointer);
    virtual bool writeRecord(CDBResultClone& record, CDBDataPtr& dataPointer);
    /// The accessor behind the record's prototype becomes owned by the calling thread.
    virtual void lockRecord(CDBResultClone& record);
    /// Clears that accessor's owner and answers the accessor.
    virtual CDBAccessorI* unlockRecord(CDBResultClone& record);

    void undeleteRecords(const std::vector<CDBResultClone*>& records);

    int32_t visitedCount() const { return _visited; }
    void setVisitedCount(int32_t count) { _visited = count; }
    int32_t limit() const { return _limit; }
    void setLimit(int32_t limit) { _limit = limit; }
    /// The last walk stopped at the limit with records left.
    bool truncated() const { return _truncated; }
    void setTruncated(bool truncated) { _truncated = truncated; }
    bool result() const { return _result; }
    void setResult(bool result) { _result = result; }
    CDBVisitProgress* progress() const { return _progress; }
    void setProgress(CDBVisitProgress* progress) { _progress = progress; }
    CDBRecordBatch& batch() { return *_batch; }
    void clearBatch() { _batch->clear(); }
    CDBEnginePrototype* visitedPrototype() const { return _prototype; }
    int32_t mode() const { return _mode; }
    void setMode(int32_t mode) { _mode = mode; }
    int64_t key() const { return _key; }
    void setKey(int64_t key) { _key = key; }
    /// The refreshable flag of the records made with this visitor.
    bool refreshable() const { return _refreshable; }
    void setRefreshable(bool refreshable) { _refreshable = refreshable; }
    void* link() const { return _link; }
    void setLink(void* link) { _link = link; }
    const std::string& selection() const { return _selection; }
    void setSelection(const std::string& selection) { _selection = selection; }

private:
    CDBResultClone* _at() const;

    int32_t _visited = 0;
    int32_t _limit = kDefaultLimit;
    bool _truncated = false;
    bool _result = true;
    std::string _selection = "*";
    // The walk's position is a key, so that records leaving the cache during a visit do not
    // invalidate it.
    bool _atRecord = false;
    int32_t _positionKey = 0;
    CDBVisitProgress* _progress = nullptr;
    std::unique_ptr<CDBRecordBatch> _batch;
    CDBEnginePrototype* _prototype = nullptr;
    int32_t _mode = 1;
    int64_t _key = -1;
    bool _refreshable = true;
    void* _link = nullptr;
};

} // namespace qel
