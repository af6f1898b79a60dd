// host/console/CReplicationDomainCache.cpp
#include "host/console/CReplicationDomainCache.h"

#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"
#include "host/console/CAppliedClass.h"
#include "host/console/CIReplicatedWrite.h"

#include <utility>

namespace qel::host {

// Remembers answers read from the database for the open transaction, in one map by write path and
// one by name. `observe` has to run before each record is applied: unless `changesNoDomain` clears
// the record, both maps are emptied and the next `holds` or `oidOf` reads again.
bool CReplicationDomainCache::changesNoDomain(const CAppliedClass& applied, int family) {
    return applied.className == CPrstKeyValue::prstClassName() ||
           (applied.className == CPrstAddressBinding::prstClassName() &&
            (family == 4 || family == 6));
}

void CReplicationDomainCache::observe(const CAppliedClass& applied, int family) {
    if (!changesNoDomain(applied, family))
        reset();
}

bool CReplicationDomainCache::holds(const CIReplicatedWrite& path, CPrstContext* context) {
    const auto found = _held.find(&path);
    if (found != _held.end())
        return found->second;
    const bool held = path.domainsHold(context);
    // A false answer is kept as well, so a failed check is not repeated until a reset.
    _held.emplace(&path, held);
    return held;
}

int32_t CReplicationDomainCache::oidOf(const char* kind, int family, const std::string& name,
                                       const std::function<int32_t()>& read) {
    // "pool", 4 and "x" give "pool\n4\nx"; the name comes last, so a newline in it cannot blur the
    // parts.
    std::string key = kind;
    key += '\n';
    key += std::to_string(family);
    key += '\n';
    key += name;
    const auto found = _oids.find(key);
    if (found != _oids.end())
        return found->second;
    const int32_t oid = read();
    _oids.emplace(std::move(key), oid);
    return oid;
}

} // namespace qel::host
