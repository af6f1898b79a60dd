// host/CHostRecordsFile.cpp
#include "host/CHostRecordsFile.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "host/console/CReplicationApplier.h"

namespace qel::host {

CHostRecordsFile::CHostRecordsFile(CMasterController* controller, CISystemBusFactory* bus)
    : _applier(std::make_unique<CReplicationApplier>(controller, bus)) {}

CHostRecordsFile::~CHostRecordsFile() = default;

void CHostRecordsFile::apply(const std::string& path) {
    _applied = 0;
    _stale = 0;
    _transactionStart = 0;
    _read(path);
}

size_t CHostRecordsFile::maxRecordBytes() const {
    return _applier->maxBytes();
}

std::string CHostRecordsFile::_longRecordReason() const {
    CMessage reason("The record holds more than %1 bytes, the most of a transaction ('%2').");
    reason << static_cast<uint64_t>(maxRecordBytes()) << CReplicationApplier::keyMaxBytes();
    return reason.text();
}

void CHostRecordsFile::_processRecord(const std::string& record, uint32_t) {
    const bool begins = record == "begin_transaction\n";
    const CConsoleReply reply = _applier->execute(record);
    const CStringMap* last = reply.records.empty() ? nullptr : &reply.records.back();
    if (last == nullptr || last->getOr("code", "") != "ack") {
        // Whatever the transaction held so far goes with it.
        _applier->execute("abort_transaction");
        _refuse(recordLine(),
                last == nullptr ? std::string("No reply.") : last->getOr("message", ""));
    }
    if (begins)
        _transactionStart = recordLine();
    if (record.rfind("sync_", 0) == 0) {
        // An acknowledgement with a message is the applier's stale answer.
        if (last->exists("message"))
            ++_stale;
        else
            ++_applied;
    }
}

void CHostRecordsFile::end() {
    if (!_applier->inTransaction())
        return;
    _applier->execute("abort_transaction");
    _refuse(_transactionStart, "The file ends before the transaction's 'end_transaction'.");
}

} // namespace qel::host
