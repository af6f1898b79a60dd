// class_b/dhcp/leasecast/CResyncSubTLS.h
#pragma once
#include "class_b/dhcp/leasecast/CIGenericObjectDump.h"
#include "class_b/dhcp/leasecast/CResyncJob.h"
#include "class_b/dhcp/leasecast/CWriterTarget.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qel {

class CPrstDHCPInitializer;
class CPrstDHCPContextView;
class CResyncPageWorkers;

class CPrstDBSession;

/// A re-sync sub-task's state: the job, a persistence session of the thread's own on the
/// job's context, the dumps still to run (worked from the back) and the one being written,
/// and the re-sync log in the peer's "resync" folder. One read-only database transaction
/// spans the whole job; the workers that read the address bindings ahead keep one each, read
/// committed as the job's own. Used on the sub-task's thread only, but for interrupt.
class CResyncSubTLS {
public:
    /// The default limits of a closed file, well inside what a peer takes in one transaction.
    static constexpr uint64_t kMaxFileRecords = 100000;
    static constexpr uint64_t kMaxFileBytes = uint64_t{128} << 20;
    /// A batch's records reach the file in one write, at the latest when the step ends.
    static constexpr size_t kGathering = size_t{256} << 10;
    /// The application's database schema version, and the read-only access of the copy's
    /// transactions.
    static constexpr int32_t kSchemaVersion = 30;
    static constexpr int32_t kReadOnlyAccess = 2;

    explicit CResyncSubTLS(const CResyncJob& job);
    virtual ~CResyncSubTLS();

    /// Opens the session, queues the dumps (the DHCP classes, and for job number 1 the
    /// generic ones too) and begins the transaction; a failure after the session was made
    /// rolls the transaction back and goes on to the caller.
    void open();
    /// One batch, in the file when it returns: true while work remains. Each class with
    /// objects ends in a closed file of its own, or in several when it holds more than a file's
    /// limits ("sync.resync.max_records" records, "sync.resync.max_bytes" bytes); the working
    /// file is closed when the last class is done.
    bool step();
    /// After a failed step: rolls the transaction back and deletes the working file and the
    /// files this copy closed, so that a copy started again starts from an empty folder.
    void abandon();
    /// Ends the transaction, drops the dumps not run, releases the session and the job's
    /// context. Safe after a failed open and when called twice.
    void close();
    /// From any thread, for a stop: a step waiting for the workers ends at once with a
    /// CException (see CResyncPageWorkers::interrupt).
    void interrupt();

    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();

    const CResyncJob& job() const { return _job; }
    /// The threads reading the address bindings ahead; null on one core.
    const CResyncPageWorkers* workers() const { return _workers.get(); }
    qel::CPrstDBSession* session() const { return _session; }
    /// The record classes still queued, in the order they are worked.
    std::vector<std::string> pendingClasses() const;

    /// The classes the sub-task's session registers.
    static std::deque<std::string> classNames();

private:
    void _queueDumps();
    /// Closes a working file that has no room for another batch; the class goes on in a new
    /// file, which starts with its context record.
    void _closeFullFile();
    /// Ends and deletes the workers, out of interrupt's way.
    void _dropWorkers();

    CResyncJob _job;
    qel::CPrstDBSession* _session = nullptr;
    std::unique_ptr<CPrstDHCPInitializer> _initializer;
    std::unique_ptr<CPrstDHCPContextView> _prstContext;
    std::deque<std::unique_ptr<CIGenericObjectDump>> _dumps;
    std::unique_ptr<CIGenericObjectDump> _current;
    /// Read the address bindings ahead on threads of their own; none on one core. The lock
    /// guards the pointer against interrupt.
    std::unique_ptr<CResyncPageWorkers> _workers;
    std::mutex _workersLock;
    CWriterTarget _log;
    bool _inTransaction = false;
    bool _closed = false;
    uint64_t _maxFileRecords = kMaxFileRecords;
    uint64_t _maxFileBytes = kMaxFileBytes;
};

} // namespace qel
