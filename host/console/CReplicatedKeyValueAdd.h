// host/console/CReplicatedKeyValueAdd.h
#pragma once
#include "host/console/CIReplicatedWrite.h"
#include "host/console/CReplicatedAdd.h"
#include "host/console/CReplicatedRows.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel::host {

/// Writes a replicated add of a key/value that is not stored yet straight from the record's fields:
/// the rows the key/value's own commit writes (its row, its secured object, its memberships of
/// Administrators and Observers), with the same keys from the same sequences, in one statement made
/// from those rows (CReplicatedRows), without making the persistent objects. Only a record of the
/// plain fields whose fields name its query's object is taken, with at most its last change (which
/// the applier's own time replaces) and the domains a new key/value has, as a peer's log carries
/// them, where those names name them here; the usual path writes anything else.
class CReplicatedKeyValueAdd : public CIReplicatedWrite {
public:
    static const char* statementName() { return "keyvalue.replicated_add"; }

    /// Whether the names of Administrators and Observers name those domains in the context's
    /// database, as the usual path resolves a record's domain names.
    bool domainsHold(CPrstContext* context) const override;
    /// A key/value's add or modify that the look-up read no row for, of the fields above,
    /// where the session's statement writes the columns a new key/value writes: those columns.
    std::optional<Taken> takes(const Request& request) const override;
    /// Writes the rows in the session's open table work.
    std::optional<int32_t> write(const Request& request, const Taken& taken, const CTimeT& made,
                                 const std::optional<CPrstLastChanges::Change>& kept) override;
    std::string publishedQuery(const Request& request) const override;
    /// The rows a new key/value writes, as one made in the request's session and set from the
    /// record's fields (CReplicatedAdd::newObjectText) gives them.
    static CReplicatedRows rows(const Request& request);
    /// The "domains" text of a new key/value: Administrators and Observers.
    static const std::string& defaultDomains();

private:
    CReplicatedAdd::Arguments _arguments;
};

} // namespace qel::host
