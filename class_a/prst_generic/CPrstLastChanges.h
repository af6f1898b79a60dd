// class_a/prst_generic/CPrstLastChanges.h
#pragma once
#include "class_a/standard/CTimeT.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel {

class CPrstDBProxy;
class CPrstDBSession;
class CStringMap;

/// What a host remembers of replicated objects' last changes (table "qel_sync_changes"): the
/// deletions, so that a change older than an object's deletion stays undone and a full copy
/// can carry the deletion, and the changes applied from peers, so that of two changes with the
/// same time the stored one's server is known. Each row names the object by its record class,
/// family (0 for a class both families share) and query text (the query's pairs and under
/// "query" its kind, as a string map writes them), with the change's time and server index and
/// whether it deleted the object; one per object. Runs in the session's open table work,
/// through the statements of the key/value table's proxy; a database made before the table has
/// neither it nor its statements, and remembers nothing (available() is false).
class CPrstLastChanges {
public:
    struct Change {
        std::string recordClass;
        int family = 0;
        std::string query;
        CTimeT time{0};
        int32_t server = 0;
        bool deleted = false;
    };

    /// The days a change is kept: the host's setting "sync.tombstone.days", 30 by default,
    /// from 1 to mostDays.
    static const char* keyDays() { return "sync.tombstone.days"; }
    static constexpr uint32_t defaultDays = 30;
    static constexpr uint32_t mostDays = 36500;

    /// The query text that names an object: the query's pairs and its kind under "query".
    static std::string queryText(const CStringMap& pairs, int kind);

    explicit CPrstLastChanges(CPrstDBSession* session);

    bool available() const;
    /// The change kept for the object, if any.
    std::optional<Change> find(const std::string& recordClass, int family,
                               const std::string& query) const;
    /// Keeps the change in place of one kept for the object.
    void keep(const Change& change) const;
    /// Keeps the deletion unless the change kept for the object comes after it (later, or of
    /// its time a deletion or a lower server's change): one remembered after the fact (the
    /// bus's event read after the object came back) never hides the later change.
    void keepDeletion(const Change& deletion) const;
    /// Forgets the changes made before the time.
    void purge(const CTimeT& before) const;
    /// Every kept deletion of the family's own classes (with family 0 of the shared ones) made
    /// at the time or later, in time order.
    std::vector<Change> deletions(int family, const CTimeT& since) const;

private:
    CPrstDBProxy* _proxy() const;

    CPrstDBSession* _session;
};

} // namespace qel
