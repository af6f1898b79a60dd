// class_b/dhcp/dhcp_database/CPrstPoolNames.cpp
#include "class_b/dhcp/dhcp_database/CPrstPoolNames.h"

#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CNumberConversion.h"

#include <limits>

namespace {

// Until the pool classes are registered a pool reference is its number.
int32_t number(qel::CPrstContext*, const std::string& name) {
    const qel::CNumberConversion number(name);
    if (!number.isValid())
        QEL_THROW_STATIC(qel::CException, "COIDTranslator<SRC,DEST>::toOID",
                         qel::CMessage("Cannot convert name '%1' to an oid.") << name,
                         qel::CMessage("No such record of type '%1'.") << "pool");
    const uint64_t magnitude = number.value();
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        QEL_THROW_STATIC(qel::CException, "COIDTranslator<SRC,DEST>::toOID",
                         qel::CMessage("Cannot deserialize number from text."),
                         qel::CMessage("Value '%1' overflows 32 bits.") << name);
    return number.isNegative() ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
}

std::string text(int32_t oid) {
    return oid < 0 ? std::string() : std::to_string(oid);
}

} // namespace

int32_t CPrstPoolNames::addressPoolOID(qel::CPrstContext* context, const std::string& name) {
    return number(context, name);
}

int32_t CPrstPoolNames::networkPoolOID(qel::CPrstContext* context, const std::string& name) {
    return number(context, name);
}

std::string CPrstPoolNames::addressPoolName(qel::CPrstContext*, int32_t oid) {
    return text(oid);
}

std::string CPrstPoolNames::networkPoolName(qel::CPrstContext*, int32_t oid) {
    return text(oid);
}
