// class_b/dhcp/dhcp_database/CPrstPoolNames.cpp
#include "class_b/dhcp/dhcp_database/CPrstPoolNames.h"

#include "class_a/oodb_persistence/COIDTranslator.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool.h"

namespace qel {

namespace {

// No pool is 0: the reference that names none needs no lookup. Any other name or number must
// be a pool's: a number that no local pool has is refused, never taken as an id by itself.
template <class POOL>
int32_t oidOf(qel::CPrstContext* context, const std::string& name) {
    if (name == "0")
        return 0;
    qel::COIDTranslator<CIPrstPool, POOL> names(context);
    const int32_t oid = names.toOID(name, true);
    if (context->flag())
        return oid;
    try {
        names._toName(oid, true);
    } catch (qel::CException&) {
        QEL_THROW_STATIC(qel::CException, "CPrstPoolNames::oidOf",
                         qel::CMessage("Cannot convert name '%1' to an oid.") << name,
                         qel::CMessage("No such record of type '%1'.") << POOL::objectTypeName());
    }
    return oid;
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

} // namespace qel
