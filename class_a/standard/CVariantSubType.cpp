// class_a/standard/CVariantSubType.cpp
#include "class_a/standard/CVariantSubType.h"

#include "class_a/standard/CException.h"

namespace qel {

std::string CVariantSubType::string() const {
    switch (_value) {
    case GENERAL:
        return "general";
    case FUNCTION_NAME:
        return "function name";
    case RESERVED_WORD:
        return "reserved word";
    case IPV4:
        return "ipv4";
    case IPV6:
        return "ipv6";
    default:
        return std::to_string(static_cast<uint32_t>(_value));
    }
}

int32_t CVariantSubType::type(int32_t family) {
    switch (family) {
    case 4:
        return IPV4;
    case 6:
        return IPV6;
    case 255:
        return GENERAL;
    default:
        QEL_THROW_STATIC(CException, "CVariantSubType::type",
                         CMessage("Cannot determine variant subtype from ip address type."),
                         CMessage("Unknown ip address type."));
    }
}

int32_t CVariantSubType::addressType(int32_t subtype) {
    switch (subtype) {
    case IPV4:
        return 4;
    case IPV6:
        return 6;
    default:
        QEL_THROW_STATIC(CException, "CVariantSubType::addressType",
                         CMessage("Cannot determine ip address type from variant subtype."),
                         CMessage("Variant subtype does not map to an ip address type."));
    }
}

} // namespace qel
