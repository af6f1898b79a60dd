// host/CHostRecordsFile.h
#pragma once
#include "class_a/standard/CFileReader.h"

#include <cstdint>
#include <memory>
#include <string>

class CISystemBusFactory;
class CMasterController;

namespace qel::host {

class CReplicationApplier;

/// Applies a file of change records, in the form replication peers send (records separated by
/// blank lines: "set_context=", "begin_transaction", "sync_" records, "end_transaction"),
/// through the console's applier: the records between a begin and an end in one database
/// transaction, any other record on its own. It stops at the first record the applier refuses;
/// what that record's transaction held is not applied, nor is anything after it. A file that
/// ends inside a transaction applies nothing of that transaction.
class CHostRecordsFile : public CFileReader {
public:
    /// The bus may be null, as for the applier.
    /// The most bytes a records file may hold.
    static constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

    explicit CHostRecordsFile(CMasterController* controller, CISystemBusFactory* bus = nullptr);
    ~CHostRecordsFile() override;

    /// Reads and applies the file, record by record; throws a CException naming the line of
    /// the refused record. A file that is no regular file or is longer than kMaxFileBytes is
    /// refused before anything of it is read.
    void apply(const std::string& path);
    /// Records the applier applied, and those it answered stale (older than the stored
    /// object: not applied).
    uint32_t applied() const { return _applied; }
    uint32_t stale() const { return _stale; }

    uint32_t readRecord(std::istream& in, std::string& record) override;
    void end() override;

protected:
    void _processRecord(const std::string& record, uint32_t line) override;

private:
    [[noreturn]] void _refuse(uint32_t line, const std::string& reason) const;

    std::unique_ptr<CReplicationApplier> _applier;
    uint32_t _linesRead = 0;
    uint32_t _start = 0;
    uint32_t _transactionStart = 0;
    uint32_t _applied = 0;
    uint32_t _stale = 0;
};

} // namespace qel::host
