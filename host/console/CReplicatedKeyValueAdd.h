// host/console/CReplicatedKeyValueAdd.h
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

/// Writes a replicated add of a key/value that is not stored yet straight from the record's
/// fields: the rows the key/value's own commit writes (its row, its secured object, its
/// memberships of Administrators and Observers), with the same keys from the same sequences,
/// in one catalogue statement, without making the persistent objects. Only a record of the
/// plain fields whose fields name its query's object is taken, with at most its last change
/// (which the applier's own time replaces) and the domains a new key/value has, as a peer's
/// log carries them; the caller applies anything else the usual way.
class CReplicatedKeyValueAdd {
public:
    static const char* statementName() { return "keyvalue.replicated_add"; }
    /// The arguments write gives the statement, as the catalogue names them.
    static const char* statementArguments() {
        return "PK,OID,MOD_TIME,SECURED_PK,MSHIPS_PK,ADMIN_PK,OBSERVER_PK,ADMIN_LINK_PK,"
               "OBSERVER_LINK_PK,KCLASS,SUBCLASS,KKEY,KVALUE,ENABLED,KEEP,RCLASS,FAMILY,QTEXT,SERVER";
    }

    /// Whether the session can write the record's fields so; `defaultDomains` tells whether
    /// the domain names of a new key/value name Administrators and Observers here (see
    /// defaultDomainsHold), else a record that names its domains is left to the usual path.
    static bool takes(CPrstDBSession* session, const CStringMap& query, const CStringMap& fields,
                      bool defaultDomains);
    /// Whether the names of Administrators and Observers name those domains in the context's
    /// database, as the usual path resolves a record's domain names.
    static bool defaultDomainsHold(CPrstContext* context);
    /// The "domains" text of a new key/value: Administrators and Observers.
    static const std::string& defaultDomains();
    /// Writes the rows in the session's open table work, with the change to keep of the object
    /// when there is one (CPrstLastChanges::keep); the new object's id.
    static int32_t write(CPrstDBSession* session, const CStringMap& fields, const CTimeT& made,
                         const std::optional<CPrstLastChanges::Change>& kept);
    /// The object's query as its change is published: names and values, each ended by a NUL.
    static std::string publishedQuery(const CStringMap& fields);
};

} // namespace qel::host
