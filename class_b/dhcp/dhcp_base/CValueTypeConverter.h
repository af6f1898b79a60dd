// class_b/dhcp/dhcp_base/CValueTypeConverter.h
#pragma once
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/CVariant.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <cstdint>
#include <string>

namespace qel {

/// Reads one value of an option, by index, as a variant or as a value of a requested kind:
/// straight from the option's storage when it holds that kind, otherwise through a variant.
class CValueTypeConverter {
public:
    explicit CValueTypeConverter(COptionPtr option);
    virtual ~CValueTypeConverter();

    uint8_t asUChar(uint32_t index);
    int8_t asChar(uint32_t index);
    uint16_t asUShort(uint32_t index);
    int16_t asShort(uint32_t index);
    uint32_t asUInt(uint32_t index);
    int32_t asInt(uint32_t index);
    uint64_t asULongLong(uint32_t index);
    int64_t asLongLong(uint32_t index);
    std::string asString(uint32_t index);
    qel::CIPAddress asIPAddress(uint32_t index);
    qel::CEndpoint asEndpoint(uint32_t index);
    qel::CTimeT asTimeT(uint32_t index);
    qel::CHexStore asHexStore(uint32_t index);
    bool asBool(uint32_t index);
    qel::CVariant asVariant(uint32_t index);

    static uint8_t asUChar(COptionPtr option, uint32_t index);
    static int8_t asChar(COptionPtr option, uint32_t index);
    static uint16_t asUShort(COptionPtr option, uint32_t index);
    static int16_t asShort(COptionPtr option, uint32_t index);
    static uint32_t asUInt(COptionPtr option, uint32_t index);
    static int32_t asInt(COptionPtr option, uint32_t index);
    static uint64_t asULongLong(COptionPtr option, uint32_t index);
    static int64_t asLongLong(COptionPtr option, uint32_t index);
    static std::string asString(COptionPtr option, uint32_t index);
    static qel::CIPAddress asIPAddress(COptionPtr option, uint32_t index);
    static qel::CEndpoint asEndpoint(COptionPtr option, uint32_t index);
    static qel::CTimeT asTimeT(COptionPtr option, uint32_t index);
    static qel::CHexStore asHexStore(COptionPtr option, uint32_t index);
    static bool asBool(COptionPtr option, uint32_t index);
    static qel::CVariant asVariant(COptionPtr option, uint32_t index);

    /// Throws unless the index is a position of the option's value list.
    void _throwSize(uint32_t index);
    /// The value at the index as a variant; the index is not checked here.
    qel::CVariant _asVariant(uint32_t index);

private:
    int32_t _type() const;
    [[noreturn]] void _refuse(const char* message);

    COptionPtr _option;
};

} // namespace qel
