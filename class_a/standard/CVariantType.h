// class_a/standard/CVariantType.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// The kind of value a variant carries: a code 0..8; any other code is refused.
class CVariantType {
public:
    enum Code : int32_t {
        UNKNOWN = 0,
        IPADDRESS = 1,
        BOOLEAN = 2,
        TIME = 3,
        STRING = 4,
        HEXSTORE = 5,
        INTEGER = 6,
        ENDPOINT = 7,
        UINTEGER = 8,
    };

    CVariantType() = default;
    CVariantType(int value);
    CVariantType(unsigned char value);
    CVariantType(const CVariantType&) = default;
    CVariantType& operator=(const CVariantType&) = default;
    /// A refused code leaves the type as it was.
    CVariantType& operator=(unsigned char value);

    int32_t value() const { return _value; }
    /// "unknown", "ip address", "boolean", "time", "string", "byte sequence", "integer",
    /// "ip endpoint" or "uinteger".
    std::string string() const;
    void _checkValidity() const;

private:
    int32_t _value = UNKNOWN;
};

} // namespace qel
