// host/CHostRecordsFile.h
#pragma once
#include "host/CHostRecordsReader.h"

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

/// Applies a file of change records, in the form replication peers send ("set_context=",
/// "begin_transaction", "sync_" records, "end_transaction"), read by CHostRecordsReader, through
/// the console's applier: the records between a begin and an end in one database transaction,
/// any other record on its own. It stops at the first record the applier refuses; what that
/// record's transaction held is not applied, nor is anything after it. A file that ends inside a
/// transaction applies nothing of that transaction. A record may hold the bytes the applier
/// takes of a transaction (CReplicationApplier::maxBytes).
class CHostRecordsFile : public CHostRecordsReader {
public:
    /// The bus may be null, as for the applier.
    explicit CHostRecordsFile(CMasterController* controller, CISystemBusFactory* bus = nullptr);
    ~CHostRecordsFile() override;

    /// Reads and applies the file, record by record; throws a CException naming the line of
    /// the refused record. A file that check refuses is refused before anything of it is read;
    /// a record longer than maxRecordBytes is refused.
    void apply(const std::string& path);
    /// Records the applier applied, and those it answered stale (older than the stored
    /// object: not applied).
    uint32_t applied() const { return _applied; }
    uint32_t stale() const { return _stale; }
    /// The applier's limit of a transaction.
    size_t maxRecordBytes() const override;

    void end() override;

protected:
    void _processRecord(const std::string& record, uint32_t line) override;
    std::string _longRecordReason() const override;

private:
    std::unique_ptr<CReplicationApplier> _applier;
    uint32_t _transactionStart = 0;
    uint32_t _applied = 0;
    uint32_t _stale = 0;
};

} // namespace qel::host
