// host/db/CFbResultSet.cpp
#include "host/db/CFbResultSet.h"

namespace qel::host {

// Raises the error fetch() found in _status, so fetch() returns nothing.
void CFbResultSet::_fetchFailed() {
    QEL_FB_CHECK(_status, "CFbResultSet::fetch", CMessage("Cannot fetch a row."));
}

} // namespace qel::host
