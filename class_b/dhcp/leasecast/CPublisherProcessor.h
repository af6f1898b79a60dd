// class_b/dhcp/leasecast/CPublisherProcessor.h
#pragma once
#include "class_a/standard/CFileReader.h"

#include <cstdint>
#include <sys/time.h>

class CPublisherTLS;

/// Sends one closed transaction log to the peer as one transaction: "begin_transaction", each
/// record, then "end_transaction", or "abort_transaction" when the file cannot be finished. A
/// record judged stale is logged and skipped; a refused one ends the file.
class CPublisherProcessor : public CFileReader {
public:
    explicit CPublisherProcessor(CPublisherTLS* state);
    ~CPublisherProcessor() override;

    void begin() override;
    void end() override;
    void abort() override;

    uint64_t count() const { return _count; }

protected:
    void _processRecord(const std::string& record, uint32_t line) override;

private:
    CPublisherTLS* _state;
    timeval _start{};
    timeval _end{};
    uint64_t _count = 0;
    /// The line count at the current file's last record.
    uint32_t _lastLine = 0;
};
