// host/console/CReplicationTransaction.cpp
#include "host/console/CReplicationTransaction.h"

#include "host/console/CAppliedClass.h"

namespace qel::host {

// Tracks one received transaction: whether it is open, its age, its size, and what it changed.
// `begin` closes any earlier one first, so counts and kept changes start empty. `close` leaves
// `_refusal` alone, so the reason can still be read until the next `begin`.
void CReplicationTransaction::begin() {
    close();
    _refusal = Refusal::None;
    _open = true;
    _begun = std::chrono::steady_clock::now();
}

void CReplicationTransaction::close() {
    _open = false;
    _records = 0;
    _bytes = 0;
    _genericFamily = 0;
    forgetChanges();
}

std::optional<std::chrono::steady_clock::time_point> CReplicationTransaction::deadline() const {
    if (!_open)
        return std::nullopt;
    return _begun + _timeout;
}

bool CReplicationTransaction::overdue() const {
    return _open && std::chrono::steady_clock::now() >= _begun + _timeout;
}

// Counts nothing itself; `count` does, once the record is taken. Both limits are inclusive: with a
// maximum of 10 records, the tenth fits and the eleventh does not.
bool CReplicationTransaction::fits(size_t bytes) const {
    return _records + 1 <= _maxRecords && _bytes + bytes <= _maxBytes;
}

size_t CReplicationTransaction::count(size_t bytes) {
    _bytes += bytes;
    return ++_records;
}

int CReplicationTransaction::familyOf(const CAppliedClass& applied, int family) {
    if (applied.perFamily)
        return family;
    // The first such record fixes the family for the rest: after a 4, a later 6 still gives 4.
    if (_genericFamily == 0)
        _genericFamily = family;
    return _genericFamily;
}

const CReplicationTransaction::Made*
CReplicationTransaction::keptChange(const std::string& object) const {
    // The pointer leads into the map, so it must not be used after `forgetChanges` or `close`.
    const auto found = _keptChanges.find(object);
    return found == _keptChanges.end() ? nullptr : &found->second;
}

void CReplicationTransaction::keepChange(const std::string& object, const Made& made) {
    _keptChanges.insert_or_assign(object, made);
}

std::optional<int32_t> CReplicationTransaction::appliedServer(const std::string& object) const {
    const auto found = _appliedServers.find(object);
    if (found == _appliedServers.end())
        return std::nullopt;
    return found->second;
}

void CReplicationTransaction::applied(const std::string& object, int32_t server) {
    // A later change of the same object replaces the server noted before.
    _appliedServers[object] = server;
}

void CReplicationTransaction::forgetChanges() {
    _keptChanges.clear();
    _appliedServers.clear();
}

} // namespace qel::host
