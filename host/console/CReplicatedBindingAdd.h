// host/console/CReplicatedBindingAdd.h
#pragma once
#include "host/console/CIReplicatedWrite.h"

#include <cstdint>
#include <optional>
#include <string>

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
/// number names here, where the domain names name those domains here. The usual path writes
/// anything else.
class CReplicatedBindingAdd : public CIReplicatedWrite {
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

    /// Whether the names of Administrators, all devices and Observers name those domains in
    /// the context's database, as the usual path resolves a record's domain names.
    bool domainsHold(CPrstContext* context) const override;
    /// A DHCPv4 binding's add or modify that the look-up read no row for, of the fields above;
    /// the record's pool is looked up under the context as the binding looks it up.
    bool takes(const Request& request) override;
    /// Writes the rows in the session's open table work, with the pool that takes found.
    std::optional<int32_t> write(const Request& request, const CTimeT& made,
                                 const std::optional<CPrstLastChanges::Change>& kept) override;
    std::string publishedQuery(const Request& request) const override;
    /// The "domains" text of a new binding: Administrators, all devices and Observers.
    static const std::string& defaultDomains();

private:
    /// The OID of the pool of the change last taken (0 for none).
    int32_t _pool = 0;
};

} // namespace qel::host
