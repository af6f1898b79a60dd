// host/console/CReplicationTransaction.h
#pragma once
#include "class_a/standard/CTimeT.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <optional>
#include <string>

namespace qel::host {

class CAppliedClass;

/// The state of the transaction a replication peer has open on this host's console: whether
/// one is open, why its later records are refused (too large, a record that failed, open too
/// long) until the peer aborts or begins again, when it began against its age limit, what it
/// holds against its limits of records and bytes, the family whose session its generic
/// records use, and per object the latest change it kept and the server of the last change it
/// applied, which its stale checks read. Objects are named by the applier's object key.
class CReplicationTransaction {
public:
    enum class Refusal { None, TooLarge, Failed, TooOld };
    /// The latest change kept of an object: when and where it was made.
    struct Made {
        CTimeT time;
        int32_t server;
    };

    CReplicationTransaction(size_t maxRecords, size_t maxBytes, std::chrono::seconds timeout)
        : _maxRecords(maxRecords), _maxBytes(maxBytes), _timeout(timeout) {}

    bool open() const { return _open; }
    /// Opens a transaction now, refusing nothing.
    void begin();
    /// Closes it, forgetting what it held; its refusal stays.
    void close();
    Refusal refusal() const { return _refusal; }
    void refuse(Refusal why) { _refusal = why; }

    /// When the open transaction reaches its age limit; none without one.
    std::optional<std::chrono::steady_clock::time_point> deadline() const;
    bool overdue() const;
    std::chrono::seconds timeout() const { return _timeout; }

    size_t maxRecords() const { return _maxRecords; }
    size_t maxBytes() const { return _maxBytes; }
    /// Whether one more record of the bytes stays within the limits.
    bool fits(size_t bytes) const;
    /// Counts one more record of the bytes; the records counted.
    size_t count(size_t bytes);
    size_t records() const { return _records; }

    /// The family whose session a change of the class is applied on: the change's own, or for
    /// a class both families share the one that such changes of the transaction use.
    int familyOf(const CAppliedClass& applied, int family);

    const Made* keptChange(const std::string& object) const;
    void keepChange(const std::string& object, const Made& made);
    std::optional<int32_t> appliedServer(const std::string& object) const;
    void applied(const std::string& object, int32_t server);
    /// Forgets the kept changes and applied servers (their room is the events' once committed).
    void forgetChanges();

private:
    bool _open = false;
    Refusal _refusal = Refusal::None;
    std::chrono::steady_clock::time_point _begun;
    size_t _maxRecords;
    size_t _maxBytes;
    std::chrono::seconds _timeout;
    size_t _records = 0;
    size_t _bytes = 0;
    /// 0 before the first generic record.
    int _genericFamily = 0;
    std::unordered_map<std::string, Made> _keptChanges;
    std::unordered_map<std::string, int32_t> _appliedServers;
};

} // namespace qel::host
