// class_b/dhcp/dhcp_base/COptionType.h
#pragma once
#include "class_a/standard/CObject.h"

#include <cstdint>
#include <string>

namespace qel {

/// The data type of an option definition: how its values are held, converted and stored.
class COptionType : public qel::CObject {
public:
    enum Code : int32_t {
        UINT8 = 0,
        UINT16 = 1,
        UINT24 = 2,
        UINT32 = 3,
        UINT64 = 4,
        UINT128 = 5,
        STRING = 6,
        IPADDRESS = 7,
        BOOLEAN = 8,
        TIME = 9,
        BYTE_SEQUENCE = 10,
        SUBENCODED = 11,
        TOPENCODED = 12,
        DNSNAME = 13,
        EXPRESSION = 14,
        CONTROL = 15,
        FIXED_OFFSET = 16,
        SNMP_OID = 17,
        IP_ENDPOINT = 18,
        UNKNOWN = 19,
    };

    /// Any number is accepted.
    COptionType(int32_t type = UNKNOWN) : _type(type) {}
    COptionType(const COptionType&) = default;
    COptionType& operator=(const COptionType&) = default;
    ~COptionType() override;

    int32_t& type() { return _type; }
    const int32_t& type() const { return _type; }

    /// Sets the number from a type name, letter case ignored; an unknown name leaves 19 and
    /// throws.
    void string(const std::string& text) override;
    /// The type name; every number outside 0 to 18 gives "unknown".
    std::string string() const override;

    static std::string typeName(int32_t type);

private:
    int32_t _type;
};

} // namespace qel
