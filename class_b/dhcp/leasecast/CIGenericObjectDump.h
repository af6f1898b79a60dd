// class_b/dhcp/leasecast/CIGenericObjectDump.h
#pragma once
#include "class_a/standard/CProtocolFamily.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class CMasterController;

class CResyncPageWorkers;
class CWriterTarget;

class CException;
class CPrstDBSession;
class CPrstSimpleID;
class CQuerySpec;

/// The dump of every stored object of one replicated class into a re-sync log, one batch per
/// call, as re-sync records: "sync_" and the record class, "query=", "_overwrite=true",
/// "_event_operation=modify", "_event_time=" (the object's own last change, its "mod_time"; the
/// dump's time for an object without one), "_event_server=" (this
/// server's index), a "q." line per query key, then the object's pairs without "oid" (and
/// without "domain_oid" for "user_role") and two empty lines. Used on one session's thread.
class CIGenericObjectDump {
public:
    /// Objects per batch.
    static constexpr int32_t kBatchSize = 50;

    CIGenericObjectDump(qel::CPrstDBSession* session, std::string recordClass, int32_t serverIndex);
    virtual ~CIGenericObjectDump();

    /// Starts the select and writes its first batch, the family's context record first; false
    /// (and nothing written) when the class has no objects.
    virtual bool dumpFirst(const CProtocolFamily& family, CWriterTarget& log) = 0;
    /// The next batch of the same select; false when none is left.
    virtual bool dumpNext(CWriterTarget& log) = 0;

    /// A dump of the same class on another session (a worker thread's), which reads runs of
    /// keys through dumpRange; null when the class is dumped on one thread only.
    virtual std::unique_ptr<CIGenericObjectDump> copyFor(qel::CPrstDBSession* session) const;
    /// The key `rows` records after `after` in key order; false when fewer follow, or when the
    /// catalogue has no statement for it.
    virtual bool keyAfterRows(int32_t after, int32_t rows, int32_t& key);
    /// The records (as `record` writes them) of the first batch of the objects whose keys lie
    /// from `first` to `last`, and the last key read; false (nothing added) when none is left.
    virtual bool dumpRange(const CProtocolFamily& family, int32_t first, int32_t last,
                           std::vector<std::string>& records, int32_t& lastKey);
    /// The workers that read the batches after the first, when the class is read by runs
    /// (not owned); none by default.
    void useWorkers(CResyncPageWorkers* workers) { _workers = workers; }

    const std::string& recordClass() const { return _recordClass; }
    /// Records larger than the bytes (framed as in a log) are left out of the dump and logged
    /// at error level through the controller; none by default.
    void setRecordCap(CMasterController* controller, uint64_t bytes) {
        _controller = controller;
        _recordCap = bytes;
    }

    /// One re-sync record of an object with its query and text form (key=value lines).
    /// A key or value holding a line break, or a key holding "=", is refused.
    static std::string record(const std::string& recordClass, const qel::CQuerySpec& query,
                              const std::string& text, int32_t serverIndex,
                              const std::string& time);

protected:
    /// Whether the record of the object fits the record cap; logs the one that does not.
    bool _fits(const std::string& record, int32_t objectId) const;
    /// The same cap for a dump of the same class on another session.
    void _copyCapTo(CIGenericObjectDump& other) const {
        other.setRecordCap(_controller, _recordCap);
    }

    /// Logs at error level that the object, whose record could not be written (the failure
    /// being handled), is left out of the copy, which goes on with the next object; a failure
    /// of the database is thrown again. Only inside a catch block of a CException.
    void _leaveOut(int32_t oid) const;
    /// Whether the failure to write an object is a record its row names not being found
    /// while the row is gone as well: another transaction deleted the object while the copy
    /// read it, and the deletion reaches the peer as any change does. Logged at debug level.
    /// Any other failure, or a row still stored, answers false.
    bool _deletedWhileRead(CException& e, const qel::CPrstSimpleID& row) const;

    qel::CPrstDBSession* _session;
    std::string _recordClass;
    int32_t _serverIndex;
    CResyncPageWorkers* _workers = nullptr;
    CMasterController* _controller = nullptr;
    uint64_t _recordCap = UINT64_MAX;
};

} // namespace qel
