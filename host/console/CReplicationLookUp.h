// host/console/CReplicationLookUp.h
#pragma once
#include "class_a/prst_generic/CPrstLastChanges.h"
#include "host/console/CAppliedClass.h"

#include <optional>
#include <string>

namespace qel::host {

/// What the stale check of a change found of its object, kept for that change's apply so
/// that it does not look the object up again: the stored object (null for none), whether
/// the look-up read any row, and with no object the change kept of it (CPrstLastChanges).
/// It serves the next apply only, and only of the same object; anything else forgets it.
class CReplicationLookUp {
public:
    struct Found {
        CAppliedClass::ObjectPtr object;
        bool rows = true;
        std::optional<CPrstLastChanges::Change> kept;
    };

    /// Keeps what the check found of the object (named by the applier's object key).
    void keep(std::string object, Found found);
    /// What was kept of the object, forgotten here; none when nothing or another object was.
    std::optional<Found> take(const std::string& object);
    void reset();

private:
    std::optional<std::string> _object;
    Found _found;
};

} // namespace qel::host
