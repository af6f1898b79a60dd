// host/console/CReplicatedObjectWrite.h
#pragma once
#include "host/console/CIReplicatedWrite.h"

namespace qel::host {

/// The usual path: a change is written through its class's persistent object, the stored one
/// or a new one, set from the record's fields as the object's text sets them (domain names
/// resolved as the object resolves them) and committed. A record whose fields name another
/// object than its query is refused; a modify that leaves the object's text and its last
/// change as they are writes nothing (a peer sending back what came from here). It takes
/// every change.
class CReplicatedObjectWrite : public CIReplicatedWrite {
public:
    bool domainsHold(CPrstContext*) const override { return true; }
    std::optional<Taken> takes(const Request&) const override { return Taken(); }
    std::optional<int32_t> write(const Request& request, const Taken&, const CTimeT& made,
                                 const std::optional<CPrstLastChanges::Change>& kept) override;
    std::string publishedQuery(const Request& request) const override;
    /// The text form's pairs without "oid" and "mod_time".
    static CStringMap fields(const std::string& text);
};

} // namespace qel::host
