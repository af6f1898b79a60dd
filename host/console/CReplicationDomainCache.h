// host/console/CReplicationDomainCache.h
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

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
/// is applied. The OIDs the account and pool names of the binding adds resolve to are held
/// so too.
class CReplicationDomainCache {
public:
    /// Before a record of the class (of the family) is applied.
    void observe(const CAppliedClass& applied, int family);
    /// Whether the path's domain names hold, read under the context when not held.
    bool holds(const CIReplicatedWrite& path, CPrstContext* context);
    void reset() {
        _held.clear();
        _oids.clear();
    }
    /// The OID the name of the kind ("account", "pool") of the family resolves to: read when
    /// not held (a read that throws holds nothing).
    int32_t oidOf(const char* kind, int family, const std::string& name,
                  const std::function<int32_t()>& read);
    /// Whether the record of the class can change no domain.
    static bool changesNoDomain(const CAppliedClass& applied, int family);

private:
    std::map<const CIReplicatedWrite*, bool> _held;
    std::map<std::string, int32_t> _oids;
};

} // namespace qel::host
