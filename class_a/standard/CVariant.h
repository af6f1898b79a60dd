// class_a/standard/CVariant.h
#pragma once
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/CVariantSubType.h"
#include "class_a/standard/CVariantType.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qel {

class CVariantConversion;

/// A typed value of one of the kinds of CVariantType, with its subtype. Every kind has its own
/// member; the type says which one holds the value, the others keep what they held. Values of
/// another kind are read through conversions of a copy, so reading never changes the variant.
class CVariant {
public:
    CVariant();
    /// The given type with the members' defaults.
    explicit CVariant(CVariantType type);
    /// A string type takes the text as it is; any other type reads it as assignment does.
    CVariant(CVariantType type, std::string text);
    CVariant(const CHexStore& value);
    CVariant(int64_t value);
    CVariant(uint64_t value);
    /// The subtype names the address's family.
    CVariant(const CIPAddress& value);
    /// The subtype names the family of the endpoint's address.
    CVariant(const CEndpoint& value);
    CVariant(bool value);
    CVariant(const CTimeT& value);
    /// A bare C string would otherwise make a boolean.
    CVariant(const char*) = delete;
    CVariant(const CVariant& other);
    virtual ~CVariant();

    CVariant& operator=(const CVariant& other);
    CVariant& operator=(const CIPAddress& value);
    /// Subtype 0, unlike the constructor.
    CVariant& operator=(const CEndpoint& value);
    CVariant& operator=(const CHexStore& value);
    CVariant& operator=(bool value);
    CVariant& operator=(const CTimeT& value);
    CVariant& operator=(int64_t value);
    CVariant& operator=(uint64_t value);
    /// Trims blanks, tabs and apostrophes at both ends, then reads the text under the current
    /// type; type 0 lets the text decide the type.
    CVariant& operator=(std::string text);
    /// The same as the string assignment.
    CVariant& operator=(const char* text);
    /// Type and subtype 0 and every member reset.
    void clear();

    CVariantType type() const { return _type; }
    /// Replaces the code only; nothing is converted.
    void setType(unsigned char type);
    CVariantSubType subtype() const { return _subtype; }
    void setSubtype(unsigned char subtype);
    bool isKnown() const { return _type.value() != CVariantType::UNKNOWN; }
    bool isValid() const { return isKnown(); }
    /// Converts in place unless both codes already match; the hint is the byte separator when
    /// a byte sequence becomes a string.
    void convertTo(CVariantType type, CVariantSubType subtype, const char* hint = nullptr);

    CHexStore hexstore() const;
    CEndpoint endpoint() const;
    int64_t integer() const;
    uint64_t uinteger() const;
    bool boolean() const;
    CTimeT time() const;
    std::string string(const char* hint = nullptr) const;
    /// An address is mapped to the target's family unless asStored is set or its subtype is
    /// the target already; any other kind needs target 3 or 4.
    CIPAddress ipaddress(CVariantSubType target, bool asStored) const;

    /// The bytes of the value as encoders take them; numbers and times in the machine's order.
    const unsigned char* raw_data() const;
    size_t raw_len() const;

    // Comparisons and arithmetic bring the right operand to the left's type and subtype first.
    bool operator==(CVariant right) const;
    bool operator!=(CVariant right) const;
    bool operator<(CVariant right) const;
    bool operator<=(CVariant right) const;
    bool operator>(CVariant right) const;
    bool operator>=(CVariant right) const;

    CVariant operator+(CVariant right) const;
    CVariant operator-(CVariant right) const;
    CVariant operator*(CVariant right) const;
    /// A zero divisor, or the smallest integer divided by -1, throws.
    CVariant operator/(CVariant right) const;
    CVariant operator|(CVariant right) const;
    CVariant operator&(CVariant right) const;
    CVariant operator^(CVariant right) const;
    CVariant operator~();
    /// An unsigned value becomes an integer.
    CVariant operator-();

    // Both operands become booleans; there is no short-circuit.
    CVariant operator!() const;
    CVariant operator&&(CVariant right) const;
    CVariant operator||(CVariant right) const;

private:
    friend class CVariantConversion;

    void _assignText(std::string text);
    void _align(CVariant& right) const;
    [[noreturn]] void _reject(const char* method, const char* operation, const char* symbol) const;
    [[noreturn]] void _reject(const char* method, const char* operation, const char* symbol);

    CVariantType _type;
    CVariantSubType _subtype;
    CHexStore _hexstore{16, "-"};
    CIPAddress _ipaddress{CIPAddress::UNKNOWN};
    CEndpoint _endpoint;
    std::string _string;
    int64_t _integer = 0;
    uint64_t _uinteger = 0;
    bool _boolean = false;
    CTimeT _time;
    // The time's seconds as raw_data hands them out.
    mutable int64_t _rawTime = 0;
};

} // namespace qel
