// class_a/standard/CNumberConversion.h
#pragma once
#include "class_a/standard/CNumberConversionException.h"

#include <cstdint>
#include <string>

namespace qel {

/// Numbers from and to text. The static conversions throw CNumberConversionException; an object
/// reads one text without throwing and tells whether it is a number.
///
/// A radix is 2..36, or 0 to choose by prefix ("0x" hexadecimal, "0" octal, else decimal).
/// A text is read completely or not at all: leading white space and one sign are accepted,
/// anything after the digits fails; the empty text reads as 0 for the integer conversions.
class CNumberConversion {
public:
    /// Parses at once; never throws.
    explicit CNumberConversion(const std::string& text, int radix = 10);
    virtual ~CNumberConversion() = default;

    bool isValid() const { return _valid; }
    /// The absolute value read; throws when the text was not a valid number.
    uint64_t value() const;
    /// A sign was written; throws when not valid.
    bool isSigned() const;
    bool isNegative() const;

    /// True when the text is a complete number in the radix; never throws.
    static bool isNumber(const std::string& text, int radix = 10);
    /// Strict decimal reads, for texts that others write: digits, after a "-" for the signed
    /// type, without blanks, "+", radix prefixes, leading zeros or an empty text, within the
    /// type's range. False, with out unchanged, for any other text; never throws.
    static bool readDecimal(const std::string& text, int32_t& out);
    static bool readDecimal(const std::string& text, uint32_t& out);

    static uint64_t toUInt64(const std::string& text, int radix = 10);
    static int64_t toInt64(const std::string& text, int radix = 10);
    static int32_t toLong(const std::string& text, int radix = 10);
    static uint32_t toULong(const std::string& text, int radix = 10);
    static int32_t toInt(const std::string& text, int radix = 10);
    static uint32_t toUInt(const std::string& text, int radix = 10);
    static int16_t toShort(const std::string& text, int radix = 10);
    static uint16_t toUShort(const std::string& text, int radix = 10);
    static int8_t toInt8(const std::string& text, int radix = 10);
    static uint8_t toUInt8(const std::string& text, int radix = 10);
    static int16_t toInt16(const std::string& text, int radix = 10);
    static uint16_t toUInt16(const std::string& text, int radix = 10);
    static int32_t toInt32(const std::string& text, int radix = 10);
    static uint32_t toUInt32(const std::string& text, int radix = 10);
    /// The empty text fails here.
    static double toDouble(const std::string& text);
    /// As toDouble; a value beyond the float range, or one that vanishes in it, fails too.
    static float toFloat(const std::string& text);

    static std::string uint8ToString(uint8_t value);
    static std::string int8ToString(int8_t value);
    static std::string uint16ToString(uint16_t value);
    static std::string int16ToString(int16_t value);
    static std::string uint32ToString(uint32_t value);
    static std::string int32ToString(int32_t value);
    static std::string uint64ToString(uint64_t value);
    static std::string int64ToString(int64_t value);
    static std::string longToString(int32_t value);
    static std::string ulongToString(uint32_t value);
    static std::string intToString(int32_t value);
    static std::string uintToString(uint32_t value);
    static std::string shortToString(int16_t value);
    static std::string ushortToString(uint16_t value);
    /// "%g": six significant digits.
    static std::string doubleToString(double value);
    /// "%f": six decimals.
    static std::string floatToString(float value);

private:
    std::string _text;
    uint64_t _magnitude = 0;
    bool _signed = false;
    bool _negative = false;
    bool _valid = false;
};

} // namespace qel
