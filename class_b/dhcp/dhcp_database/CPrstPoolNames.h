// class_b/dhcp/dhcp_database/CPrstPoolNames.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

class CPrstContext;

/// Pool names to pool OIDs and back, as the lease records' text forms carry them; a text must
/// name a local pool or be the OID of one ("0" names none), anything else is refused.
class CPrstPoolNames {
public:
    static int32_t addressPoolOID(qel::CPrstContext* context, const std::string& name);
    static int32_t networkPoolOID(qel::CPrstContext* context, const std::string& name);
    static std::string addressPoolName(qel::CPrstContext* context, int32_t oid);
    static std::string networkPoolName(qel::CPrstContext* context, int32_t oid);
};

} // namespace qel
