// host/console/CReplicatedKeyValueAdd.h
#pragma once
#include "host/console/CIReplicatedWrite.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel::host {

/// Writes a replicated add of a key/value that is not stored yet straight from the record's
/// fields: the rows the key/value's own commit writes (its row, its secured object, its
/// memberships of Administrators and Observers), with the same keys from the same sequences,
/// in one catalogue statement, without making the persistent objects. Only a record of the
/// plain fields whose fields name its query's object is taken, with at most its last change
/// (which the applier's own time replaces) and the domains a new key/value has, as a peer's
/// log carries them, where those names name them here; the usual path writes anything else.
class CReplicatedKeyValueAdd : public CIReplicatedWrite {
public:
    static const char* statementName() { return "keyvalue.replicated_add"; }
    /// The arguments write gives the statement, as the catalogue names them.
    static const char* statementArguments() {
        return "PK,OID,MOD_TIME,SECURED_PK,MSHIPS_PK,ADMIN_PK,OBSERVER_PK,ADMIN_LINK_PK,"
               "OBSERVER_LINK_PK,KCLASS,SUBCLASS,KKEY,KVALUE,ENABLED,KEEP,RCLASS,FAMILY,QTEXT,SERVER";
    }

    /// Whether the names of Administrators and Observers name those domains in the context's
    /// database, as the usual path resolves a record's domain names.
    bool domainsHold(CPrstContext* context) const override;
    /// A key/value's add or modify that the look-up read no row for, of the fields above.
    bool takes(const Request& request) override;
    /// Writes the rows in the session's open table work.
    std::optional<int32_t> write(const Request& request, const CTimeT& made,
                                 const std::optional<CPrstLastChanges::Change>& kept) override;
    std::string publishedQuery(const Request& request) const override;
    /// The "domains" text of a new key/value: Administrators and Observers.
    static const std::string& defaultDomains();
};

} // namespace qel::host
