// host/console/tests/support/CReplicationApplierProbe.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"
#include "host/console/CReplicationApplier.h"
#include "host/dhcp/CHostDHCPContext.h"
#include "host/frontend/CHostPrstContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qel::host::test {

/// What the tests set and read of an applier: whether its fast adds take their changes (so that
/// a log can be applied with them and without them), the records they wrote, the records kept
/// for the open transaction, and the rows its fast adds write.
class CReplicationApplierProbe {
public:
    /// On by default; off, every change is written through its persistent object.
    static void useFastAdds(CReplicationApplier& applier, bool on) { applier._bulkAdds = on; }
    /// The records the fast adds wrote since the applier was made.
    static uint64_t bulkAdded(const CReplicationApplier& applier) { return applier._bulkAdded; }
    static size_t pending(const CReplicationApplier& applier) {
        return applier._transaction.records();
    }
    /// The rows the applier's fast add of the record class ("keyvalue", "address_binding")
    /// writes in its session of the family, as it makes its statement of them from an add of
    /// the fields.
    static CReplicatedRows rows(CReplicationApplier& applier, const std::string& recordClass,
                                int family, const std::string& fields) {
        const CStringMap record(fields);
        CReplicationApplier::Session& session = applier._session(family);
        CIReplicatedWrite::Request request;
        request.db = session.initializer->session();
        request.context = &session.context->prstContext();
        request.applied = CAppliedClass::byRecordClass(recordClass);
        request.family = family;
        request.dhcp = session.context.get();
        request.fields = &record;
        if (recordClass == "keyvalue")
            return CReplicatedKeyValueAdd::rows(request);
        return (family == 6 ? applier._binding6Add : applier._bindingAdd).rows(request);
    }
};

} // namespace qel::host::test
