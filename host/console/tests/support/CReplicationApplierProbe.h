// host/console/tests/support/CReplicationApplierProbe.h
#pragma once
#include "host/console/CReplicationApplier.h"

#include <cstddef>
#include <cstdint>

namespace qel::host::test {

/// What the tests set and read of an applier: whether its fast adds take their changes (so that
/// a log can be applied with them and without them), the records they wrote, and the records
/// kept for the open transaction.
class CReplicationApplierProbe {
public:
    /// On by default; off, every change is written through its persistent object.
    static void useFastAdds(CReplicationApplier& applier, bool on) { applier._bulkAdds = on; }
    /// The records the fast adds wrote since the applier was made.
    static uint64_t bulkAdded(const CReplicationApplier& applier) { return applier._bulkAdded; }
    static size_t pending(const CReplicationApplier& applier) {
        return applier._transaction.records();
    }
};

} // namespace qel::host::test
