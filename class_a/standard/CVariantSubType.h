// class_a/standard/CVariantSubType.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// Refines a variant's type: the address family of addresses and endpoints, or a mark the text
/// reader puts on strings. Any code is accepted.
class CVariantSubType {
public:
    enum Code : int32_t {
        GENERAL = 0,
        FUNCTION_NAME = 1,
        RESERVED_WORD = 2,
        IPV4 = 3,
        IPV6 = 4,
    };

    CVariantSubType() = default;
    CVariantSubType(int value) : _value(value) {}
    CVariantSubType(unsigned char value) : _value(value) {}
    CVariantSubType(const CVariantSubType&) = default;
    CVariantSubType& operator=(const CVariantSubType&) = default;
    CVariantSubType& operator=(unsigned char value) {
        _value = value;
        return *this;
    }

    bool operator==(const CVariantSubType& other) const { return _value == other._value; }
    bool operator!=(const CVariantSubType& other) const { return _value != other._value; }

    int32_t value() const { return _value; }
    /// The name of codes 0..4; any other code as unsigned decimal digits.
    std::string string() const;

    /// Address family 4, 6 or 255 (not set) to subtype 3, 4 or 0.
    static int32_t type(int32_t family);
    /// Subtype 3 or 4 to address family 4 or 6.
    static int32_t addressType(int32_t subtype);

private:
    int32_t _value = GENERAL;
};

} // namespace qel
