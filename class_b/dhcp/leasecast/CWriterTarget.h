// class_b/dhcp/leasecast/CWriterTarget.h
#pragma once
#include "class_a/extended/CVersionedFileStream.h"
#include "class_a/standard/CProtocolFamily.h"
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qel {

class CMasterController;

/// One replication peer's outgoing log: the peer's description, the versioned log in the
/// peer's folder ("transactions.log", closed as "<12 digits>-transactions.log") and the
/// protocol family of the last record written there. Used by the writer thread only.
class CWriterTarget {
public:
    CWriterTarget(CMasterController* controller, const std::string& folder,
                  const CReplicatePeerInfo& peer);

    const CReplicatePeerInfo& peer() const { return _peer; }
    CReplicatePeerInfo& peer() { return _peer; }
    const std::string& folder() const { return _folder; }

    /// Appends one record: a context record first when the family differs from the last one.
    /// The working log is closed and numbered first when the record would take it past either
    /// cap. A failed write cuts the log back to its last whole record, closes and numbers it,
    /// and throws.
    void write(const CProtocolFamily& family, const std::string& className,
               const std::string& record);
    /// With a size, records are gathered and handed to the file in one write when they reach
    /// it, on flush, reopen and close, so that a failed write shows there and cuts the log back
    /// to the records written before; 0 (the default) writes each record at once.
    void setGathering(size_t bytes) { _gathering = bytes; }
    /// Writes the records gathered; a failure cuts the log back to the last whole record
    /// written before them, closes and numbers it, and throws.
    void flush();
    /// The records and bytes a working log holds at most; a record larger than a log is the
    /// caller's to refuse.
    void setLimits(uint64_t records, uint64_t bytes) {
        _maxRecords = records;
        _maxBytes = bytes;
    }
    /// Opens the working log (created empty, mode 0600) when it is not open. What an earlier
    /// run left in it is cut back to whole records and numbered as a log of its own.
    void open();
    /// Writes what was gathered, closes and numbers a non-empty working log, deletes an empty
    /// one, opens a new one.
    void reopen();
    /// Writes what was gathered, closes and numbers a non-empty working log, deletes an empty
    /// one.
    void close();
    /// Closes the working log without numbering it and deletes it, with what was gathered;
    /// nothing is written after.
    void discard();
    /// As discard, and deletes every log this target closed and numbered since its first open
    /// (what that open numbered of an earlier run's working log too).
    void discardWritten();
    /// The number the working log takes when it is closed; -1 before the first open.
    int32_t version() const { return _log.version(); }
    /// Records and bytes written to the working log since it was opened, those gathered too.
    uint64_t records() const { return _records; }
    uint64_t bytes() const { return _bytes; }

private:
    /// The working log is made 0600 before the stream opens it, so it never exists wider.
    void _prepareWorkingFile();
    /// Cuts the working log back to the end of its last whole record; its new size.
    uint64_t _cutToWholeRecords();
    /// Cuts back, closes and numbers the log after a failed write; the size the file had
    /// reached.
    uint64_t _closeAfterFailure();

    CReplicatePeerInfo _peer;
    std::string _folder;
    qel::CVersionedFileStream _log;
    CProtocolFamily _lastFamily{1};
    bool _open = false;
    /// The number the first open gave the working log; -1 before it.
    int32_t _firstVersion = -1;
    uint64_t _records = 0;
    uint64_t _bytes = 0;
    /// The working log's size after its last whole record.
    uint64_t _whole = 0;
    uint64_t _maxRecords = UINT64_MAX;
    uint64_t _maxBytes = UINT64_MAX;
    /// The records not yet handed to the file, and where in them each run of records of one
    /// class starts (its context record included).
    std::string _buffer;
    std::vector<std::pair<size_t, std::string>> _bufferClasses;
    size_t _gathering = 0;
};

} // namespace qel
