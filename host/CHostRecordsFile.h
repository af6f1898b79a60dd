// host/CHostRecordsFile.h
#pragma once
#include "class_a/standard/CFileReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qel {
class CISystemBusFactory;
class CMasterController;
} // namespace qel

namespace qel::host {

class CReplicationApplier;

/// Applies a file of change records, in the form replication peers send (records separated by
/// blank lines: "set_context=", "begin_transaction", "sync_" records, "end_transaction"),
/// through the console's applier: the records between a begin and an end in one database
/// transaction, any other record on its own. It stops at the first record the applier refuses;
/// what that record's transaction held is not applied, nor is anything after it. A file that
/// ends inside a transaction applies nothing of that transaction. The file is read one record
/// at a time, and a record is held only up to the bytes the applier takes of a transaction
/// (CReplicationApplier::maxBytes): a longer one is refused before the rest of it is read, and
/// a comment line is passed over without being kept.
class CHostRecordsFile : public CFileReader {
public:
    /// The bus may be null, as for the applier.
    /// The most bytes a records file may hold.
    static constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

    explicit CHostRecordsFile(CMasterController* controller, CISystemBusFactory* bus = nullptr);
    ~CHostRecordsFile() override;

    /// Reads and applies the file, record by record; throws a CException naming the line of
    /// the refused record. A file that is no regular file or is longer than kMaxFileBytes is
    /// refused before anything of it is read; a record longer than maxRecordBytes is refused.
    void apply(const std::string& path);
    /// What apply refuses before it reads the file: no regular file, or one longer than
    /// kMaxFileBytes.
    static void check(const std::string& path);
    /// Records the applier applied, and those it answered stale (older than the stored
    /// object: not applied).
    uint32_t applied() const { return _applied; }
    uint32_t stale() const { return _stale; }
    /// The most bytes of record text (its trimmed lines, each with its line feed) one record
    /// may hold: the applier's limit of a transaction.
    size_t maxRecordBytes() const;

    void end() override;

protected:
    void _processRecord(const std::string& record, uint32_t line) override;
    /// Counts the line, and reads it as _readBounded does with the room the record leaves.
    bool _readLine(std::istream& in, std::string& line, const std::string& record) override;

private:
    [[noreturn]] void _refuse(uint32_t line, const std::string& reason) const;
    [[noreturn]] void _refuseLong() const;
    /// Reads one line, trimmed, into line: false, having read it to its end without keeping
    /// it, for a comment line or a failed read; throws when its text would pass room bytes.
    bool _readBounded(std::istream& in, std::string& line, size_t room) const;

    std::unique_ptr<CReplicationApplier> _applier;
    uint32_t _linesRead = 0;
    uint32_t _start = 0;
    uint32_t _transactionStart = 0;
    uint32_t _applied = 0;
    uint32_t _stale = 0;
};

} // namespace qel::host
