// host/console/CIReplicatedWrite.h
#pragma once
#include "class_a/prst_generic/CPrstLastChanges.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "host/console/CAppliedClass.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel {
class CPrstContext;
class CPrstDBSession;
class CPrstDHCPContext;
} // namespace qel

namespace qel::host {

class CReplicationDomainCache;

/// One way of writing a replicated add or modify to this host's database: the usual path
/// through the class's persistent object (CReplicatedObjectWrite), and the fast adds that
/// write a new object's rows straight from the record's fields (CReplicatedKeyValueAdd,
/// CReplicatedBindingAdd). The applier asks each path in turn whether it takes the change
/// and writes it with the first that does, the usual path last, which takes every change.
/// One contract for all: a change that a path takes stores the same rows with the same keys
/// and generator values, is refused with the same failure, and is published with the same
/// object id and query, as the usual path gives it in the same transaction.
class CIReplicatedWrite {
public:
    /// A change as the paths see it, in the open table work of its family's session.
    struct Request {
        CPrstDBSession* db = nullptr;
        /// The family's persistence context, under which domain and pool names are resolved.
        CPrstContext* context = nullptr;
        const CAppliedClass* applied = nullptr;
        int family = 4;
        const CStringMap* query = nullptr;
        const CStringMap* fields = nullptr;
        /// The stored object the look-up found (null for none); the usual path writes it, or
        /// the object it makes, here.
        CAppliedClass::ObjectPtr* found = nullptr;
        /// Whether the look-up read any row, the object's or another's.
        bool rows = true;
        /// What the open transaction holds of the paths' domain checks.
        CReplicationDomainCache* domains = nullptr;
        /// The same context as a DHCP one, under which options and accounts are read.
        CPrstDHCPContext* dhcp = nullptr;
        /// Whether the stored object's last change stays what it is when the change leaves
        /// the object's fields as they are: the change was made here, or it is a peer's of the
        /// stored time. Otherwise an unchanged object still takes the change's time as its last
        /// change, as the host the change came from did.
        bool sameLastChange = true;
    };

    virtual ~CIReplicatedWrite();
    /// Whether the domain names that the path writes without resolving them name their domains
    /// here, as the usual path resolves a record's domain names; true for a path that resolves
    /// every name itself.
    virtual bool domainsHold(CPrstContext* context) const = 0;
    /// What a path read of a change it takes, which its write writes: a fast add's column
    /// values by column name; nothing for the usual path.
    using Taken = CStringMap;
    /// Whether the path writes the change, with what it read of it; nothing is written yet.
    virtual std::optional<Taken> takes(const Request& request) const = 0;
    /// Writes the change that takes gave `taken` of, with `made` as the object's last change,
    /// and the change to keep of the object when there is one (CPrstLastChanges::keep); the
    /// object's id, or none when the stored object is the change already (nothing written).
    /// Throws the usual path's failure.
    virtual std::optional<int32_t> write(const Request& request, const Taken& taken,
                                         const CTimeT& made,
                                         const std::optional<CPrstLastChanges::Change>& kept) = 0;
    /// The written object's query as its change is published: names and values, each ended by
    /// a NUL.
    virtual std::string publishedQuery(const Request& request) const = 0;
};

} // namespace qel::host
