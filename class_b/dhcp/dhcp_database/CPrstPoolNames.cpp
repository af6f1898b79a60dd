// class_b/dhcp/dhcp_database/CPrstPoolNames.cpp
#include "class_b/dhcp/dhcp_database/CPrstPoolNames.h"

#include "class_a/oodb_persistence/COIDTranslator.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool.h"

namespace {

// No pool is 0: the reference that names none needs no lookup.
template <class POOL>
int32_t oidOf(qel::CPrstContext* context, const std::string& name) {
    if (name == "0")
        return 0;
    return qel::COIDTranslator<CIPrstPool, POOL>(context).toOID(name, false);
}

template <class POOL>
std::string nameOf(qel::CPrstContext* context, int32_t oid) {
    if (oid == 0)
        return "0";
    return qel::COIDTranslator<CIPrstPool, POOL>(context)._toName(oid, false);
}

} // namespace

int32_t CPrstPoolNames::addressPoolOID(qel::CPrstContext* context, const std::string& name) {
    return oidOf<CPrstAddressPool>(context, name);
}

int32_t CPrstPoolNames::networkPoolOID(qel::CPrstContext* context, const std::string& name) {
    return oidOf<CPrstNetworkPool>(context, name);
}

std::string CPrstPoolNames::addressPoolName(qel::CPrstContext* context, int32_t oid) {
    return nameOf<CPrstAddressPool>(context, oid);
}

std::string CPrstPoolNames::networkPoolName(qel::CPrstContext* context, int32_t oid) {
    return nameOf<CPrstNetworkPool>(context, oid);
}
