// host/console/CReplicationDomainCache.h
#pragma once
#include <map>

namespace qel {
class CPrstContext;
}

namespace qel::host {

class CAppliedClass;
class CIReplicatedWrite;

/// Whether the domain names that each write path writes without resolving them (its
/// domainsHold) name their domains here, as the open transaction last read them: read once,
/// then held until a record that can change a domain. Only the records of the classes the
/// fast adds write (key/values, address bindings of both families) change none; a record of
/// any other class forgets what is held, whatever it does (a deletion included) and before it
/// is applied.
class CReplicationDomainCache {
public:
    /// Before a record of the class (of the family) is applied.
    void observe(const CAppliedClass& applied, int family);
    /// Whether the path's domain names hold, read under the context when not held.
    bool holds(const CIReplicatedWrite& path, CPrstContext* context);
    void reset() { _held.clear(); }
    /// Whether the record of the class can change no domain.
    static bool changesNoDomain(const CAppliedClass& applied, int family);

private:
    std::map<const CIReplicatedWrite*, bool> _held;
};

} // namespace qel::host
