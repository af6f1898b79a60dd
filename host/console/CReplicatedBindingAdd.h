// host/console/CReplicatedBindingAdd.h
#pragma once
#include "host/console/CIReplicatedWrite.h"
#include "host/console/CReplicatedAdd.h"
#include "host/console/CReplicatedRows.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel::host {

/// Writes a replicated add of an address binding of its family that is not stored yet straight from
/// the record's fields: the rows the binding's own commit writes (its row, its secured object, its
/// memberships of Administrators, Observers and all devices), with the same keys from the same
/// sequences, in one statement made from those rows (CReplicatedRows), without making the
/// persistent objects. Only a record of client_id, ipaddr, lease_duration and relay (DHCPv6 also
/// iatype and iaid) in the forms the binding stores as given (a client id's hex in either case,
/// stored in capitals), whose address is its query's, is taken, with at most the other fields of a
/// peer's log: its last change (which the applier's own time replaces), its lease commit as a date,
/// its lease expiry (which commit and duration make), fixed, the family's protocol, the domains a
/// new binding has, a transaction id and its type, policies, and a pool, an account and options
/// (lines, or JSON where the context reads JSON) that read here as the binding reads them, where
/// the domain names name those domains here. The usual path writes anything else.
class CReplicatedBindingAdd : public CIReplicatedWrite {
public:
    /// The adds of the family's bindings (4 or 6).
    explicit CReplicatedBindingAdd(int family = 4) : _family(family) {}
    const char* statementName() const {
        return _family == 6 ? "binding6.replicated_add" : "binding4.replicated_add";
    }
    /// The table the bindings are written to.
    const char* table() const { return _family == 6 ? "dhcp_abindings6" : "dhcp_abindings4"; }

    /// Whether the names of Administrators, all devices and Observers name those domains in
    /// the context's database, as the usual path resolves a record's domain names.
    bool domainsHold(CPrstContext* context) const override;
    /// A binding's add or modify of the family that the look-up read no row for, of the fields
    /// above; the record's pool, account and options are read under the context as the binding
    /// reads them: its columns, where the session's statement writes the columns a new binding
    /// of the family writes.
    std::optional<Taken> takes(const Request& request) const override;
    /// Writes the rows in the session's open table work, with what takes read.
    std::optional<int32_t> write(const Request& request, const Taken& taken, const CTimeT& made,
                                 const std::optional<CPrstLastChanges::Change>& kept) override;
    std::string publishedQuery(const Request& request) const override;
    /// The rows a new binding of the family writes, as one made in the request's session and
    /// set from the record's fields (CReplicatedAdd::newObjectText) gives them.
    CReplicatedRows rows(const Request& request) const;
    /// The "domains" text of a new binding: Administrators, all devices and Observers.
    static const std::string& defaultDomains();

private:
    /// Into `taken`, the columns of the record's own fields; false for a record the add leaves
    /// to the usual path.
    bool _columns(const Request& request, Taken& taken) const;

    int _family;
    CReplicatedAdd::Arguments _arguments;
};

} // namespace qel::host
