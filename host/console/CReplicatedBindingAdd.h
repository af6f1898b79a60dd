// host/console/CReplicatedBindingAdd.h
#pragma once
#include "class_a/prst_generic/CPrstLastChanges.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel {
class CPrstContext;
class CPrstDBSession;
} // namespace qel

namespace qel::host {

/// Writes a replicated add of a DHCPv4 address binding that is not stored yet straight from
/// the record's fields: the rows the binding's own commit writes (its row, its secured object,
/// its memberships of Administrators, Observers and all devices), with the same keys from the
/// same sequences, in one catalogue statement, without making the persistent objects. Only a
/// record of client_id, ipaddr, lease_duration and relay in the forms the binding stores as
/// given (a client id's hex in either case, stored in capitals), whose address is its query's,
/// is taken, with at most the other fields of a peer's log in the forms a new binding of no
/// account, policy or transaction id writes them: its last change (which the applier's
/// own time replaces), its lease commit as a date, its lease expiry (which commit and duration
/// make), fixed, protocol dhcpv4, the domains a new binding has and a pool that its name or
/// number names here. The caller applies anything else the usual way.
class CReplicatedBindingAdd {
public:
    static const char* statementName() { return "binding4.replicated_add"; }
    /// The arguments write gives the statement, as the catalogue names them.
    static const char* statementArguments() {
        return "PK,OID,MOD_TIME,SECURED_PK,MSHIPS_PK,ADMIN_PK,OBSERVER_PK,DEVICE_PK,ADMIN_LINK_PK,"
               "OBSERVER_LINK_PK,DEVICE_LINK_PK,TNAME,RELAY,IPADDR,LEASE_DURATION,LEASE_COMMIT,"
               "LEASE_EXPIRE,FIXED,POOL_OID,CLIENT_ID,KEEP,RCLASS,FAMILY,QTEXT,SERVER";
    }
    /// The table the bindings are written to.
    static const char* table() { return "dhcp_abindings4"; }

    /// Whether the session can write the record's fields so; `defaultDomains` tells whether
    /// the domain names of a new binding name Administrators, Observers and all devices here
    /// (see defaultDomainsHold), else a record that names its domains is left to the usual
    /// path. The record's pool is looked up under the context as the binding looks it up; its
    /// OID (0 for none) in `pool`.
    static bool takes(CPrstDBSession* session, CPrstContext* context, const CStringMap& query,
                      const CStringMap& fields, bool defaultDomains, int32_t& pool);
    /// Whether the names of Administrators, all devices and Observers name those domains in
    /// the context's database, as the usual path resolves a record's domain names.
    static bool defaultDomainsHold(CPrstContext* context);
    /// The "domains" text of a new binding: Administrators, all devices and Observers.
    static const std::string& defaultDomains();
    /// Writes the rows in the session's open table work, with the change to keep of the object
    /// when there is one (CPrstLastChanges::keep); the new object's id.
    static int32_t write(CPrstDBSession* session, const CStringMap& fields, int32_t pool,
                         const CTimeT& made, const std::optional<CPrstLastChanges::Change>& kept);
    /// The object's query as its change is published: names and values, each ended by a NUL.
    static std::string publishedQuery(const CStringMap& fields);
};

} // namespace qel::host
