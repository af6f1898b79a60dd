// host/console/CReplicationLookUp.cpp
#include "host/console/CReplicationLookUp.h"

#include <utility>

namespace qel::host {

// Holds one look-up at a time: `keep` overwrites it, and `take` empties it whether or not the
// object matches.
void CReplicationLookUp::keep(std::string object, Found found) {
    _object = std::move(object);
    _found = std::move(found);
}

std::optional<CReplicationLookUp::Found> CReplicationLookUp::take(const std::string& object) {
    const bool same = _object && *_object == object;
    // Moved out first, because the reset clears the member.
    Found found = std::move(_found);
    reset();
    if (!same)
        return std::nullopt;
    return found;
}

void CReplicationLookUp::reset() {
    _object.reset();
    _found = Found();
}

} // namespace qel::host
