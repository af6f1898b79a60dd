// class_b/dhcp/leasecast/CPublisherProcessor.h
#pragma once
#include "class_a/standard/CFileReader.h"

#include <cstdint>
#include <deque>
#include <sys/time.h>

namespace qel {

class CPublisherTLS;

/// Sends one closed transaction log to the peer as one transaction: "begin_transaction", each
/// record, then "end_transaction", or "abort_transaction" when the file cannot be finished.
/// The records go without waiting for each reply, at most the client's window unanswered; the
/// replies are read in order. A record judged stale is logged and skipped: at warning level
/// when the change was made here, at debug level and counted when it was made elsewhere (a
/// change passed on, which the peer had from its origin too). A refused one ends the file
/// there, and the records sent after it count for nothing (the abort drops them).
class CPublisherProcessor : public CFileReader {
public:
    explicit CPublisherProcessor(CPublisherTLS* state);
    ~CPublisherProcessor() override;

    void begin() override;
    void end() override;
    void abort() override;

    /// The records of the current or last file the peer answered, stale ones included; a
    /// refused one and those after it are not counted.
    uint64_t count() const { return _count; }
    /// Whether the record's "_event_server" names another server than the given index.
    static bool madeElsewhere(const std::string& record, int32_t ownIndex);

    /// Every this many records the peer answered, a file's progress is logged.
    static constexpr uint64_t kProgressRecords = 10000;

protected:
    void _processRecord(const std::string& record, uint32_t line) override;

private:
    /// Reads the reply to the oldest record on the way.
    void _settleOldest();

    CPublisherTLS* _state;
    timeval _start{};
    timeval _end{};
    uint64_t _count = 0;
    uint64_t _heldAlready = 0;
    /// The line count at the current file's last record.
    uint32_t _lastLine = 0;
    struct Posted {
        uint32_t line;
        size_t bytes;
        bool elsewhere;
    };
    /// The records on the way, oldest first, and their bytes together.
    std::deque<Posted> _posted;
    size_t _postedBytes = 0;
};

} // namespace qel
