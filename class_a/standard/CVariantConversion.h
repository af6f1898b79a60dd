// class_a/standard/CVariantConversion.h
#pragma once
#include "class_a/standard/CVariantSubType.h"
#include "class_a/standard/CVariantType.h"

#include <string>

namespace qel {

class CVariant;

/// Converts variants between kinds in place through one table of routines indexed by the
/// source and target type codes, and reads variants from text. The table is constant: it is
/// complete before any code of the process runs.
class CVariantConversion {
public:
    /// A cell of the table: converts the variant to the target or throws.
    using Routine = void (*)(CVariant& variant, CVariantType target, CVariantSubType subtype,
                             const char* hint);

    CVariantConversion() = delete;

    static void convert(CVariant& variant, CVariantType target, CVariantSubType subtype,
                        const char* hint);

    /// The cell of a pair that has no conversion: always throws.
    static void _forbiddenConversion(CVariant& variant, CVariantType target,
                                     CVariantSubType subtype, const char* hint);
    /// Read as sscanf's "%lli" and "%llu" do: leading white space, octal and hexadecimal
    /// prefixes, anything after the number ignored.
    static void _stringToInteger(CVariant& variant, CVariantType target, CVariantSubType subtype,
                                 const char* hint);
    static void _stringToUInteger(CVariant& variant, CVariantType target, CVariantSubType subtype,
                                  const char* hint);
    /// Exactly 8 bytes in network order.
    static void _hexstoreToTime(CVariant& variant, CVariantType target, CVariantSubType subtype,
                                const char* hint);
    /// At most 8 bytes in network order, zero-extended.
    static void _hexstoreToInteger(CVariant& variant, CVariantType target, CVariantSubType subtype,
                                   const char* hint);
    static void _hexstoreToUInteger(CVariant& variant, CVariantType target, CVariantSubType subtype,
                                    const char* hint);

    /// Lets the text decide the type: quoted text, boolean, address, endpoint, integer, time,
    /// byte sequence, function name, else a string.
    static void _guess(std::string text, CVariant& variant);
    /// Reads the text as a value of the type or throws. Integers take the type their sign
    /// gives: a text without a sign is unsigned.
    static void _require(CVariantType type, std::string text, CVariant& variant);

private:
    static const Routine _table[81];

    static void _finish(CVariant& variant, CVariantType type, CVariantSubType subtype);
    static void _unchanged(CVariant&, CVariantType, CVariantSubType, const char*);

    static void _unknownToBoolean(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _unknownToString(CVariant&, CVariantType, CVariantSubType, const char*);

    static void _ipaddressToIPAddress(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _ipaddressToBoolean(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _ipaddressToString(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _ipaddressToHexstore(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _ipaddressToInteger(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _ipaddressToEndpoint(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _ipaddressToUInteger(CVariant&, CVariantType, CVariantSubType, const char*);

    static void _booleanToString(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _booleanToHexstore(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _booleanToInteger(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _booleanToUInteger(CVariant&, CVariantType, CVariantSubType, const char*);

    static void _timeToBoolean(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _timeToString(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _timeToHexstore(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _timeToInteger(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _timeToUInteger(CVariant&, CVariantType, CVariantSubType, const char*);

    static void _stringToIPAddress(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _stringToBoolean(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _stringToTime(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _stringToHexstore(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _stringToEndpoint(CVariant&, CVariantType, CVariantSubType, const char*);

    static void _hexstoreToIPAddress(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _hexstoreToBoolean(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _hexstoreToString(CVariant&, CVariantType, CVariantSubType, const char*);

    static void _integerToIPAddress(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _integerToBoolean(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _integerToTime(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _integerToString(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _integerToHexstore(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _integerToUInteger(CVariant&, CVariantType, CVariantSubType, const char*);

    static void _endpointToIPAddress(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _endpointToString(CVariant&, CVariantType, CVariantSubType, const char*);

    static void _uintegerToIPAddress(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _uintegerToBoolean(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _uintegerToTime(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _uintegerToString(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _uintegerToHexstore(CVariant&, CVariantType, CVariantSubType, const char*);
    static void _uintegerToInteger(CVariant&, CVariantType, CVariantSubType, const char*);

    // Builds the address of a number: IPv4 from its low 32 bits, IPv6 from the whole value.
    static void _numberToIPAddress(CVariant& variant, uint64_t value, bool negative,
                                   CVariantSubType subtype, const char* method);

    // Text readers: each sets value and codes and returns true, or changes nothing.
    static bool _readQuoted(const std::string& text, CVariant& variant);
    static bool _readBoolean(const std::string& text, CVariant& variant);
    static bool _readIPAddress(const std::string& text, CVariant& variant);
    static bool _readEndpoint(const std::string& text, CVariant& variant);
    static bool _readInteger(const std::string& text, CVariant& variant);
    static bool _readTime(const std::string& text, CVariant& variant);
    static bool _readHexstore(const std::string& text, CVariant& variant);
    static bool _readFunctionName(const std::string& text, CVariant& variant);
};

} // namespace qel
