// host/console/CReplicationDomainCache.cpp
#include "host/console/CReplicationDomainCache.h"

#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"
#include "host/console/CAppliedClass.h"
#include "host/console/CIReplicatedWrite.h"

namespace qel::host {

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
    _held.emplace(&path, held);
    return held;
}

} // namespace qel::host
