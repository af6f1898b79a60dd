// class_a/standard/CVariantConversion.cpp
#include "class_a/standard/CVariantConversion.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CVariant.h"
#include "class_a/standard/qel_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qel {

namespace {

using T = CVariantType;

void writeBigEndian(uint64_t value, unsigned char* out) {
    // Fills from the last byte backwards, taking the lowest eight bits each time. The buffer must
    // have room for eight bytes: 258 gives six zero bytes, then 01 02.
    for (int i = 7; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

uint64_t readBigEndian(const unsigned char* bytes, uint64_t count) {
    // Count may be at most 8, since further bytes would push the first ones out of the result. A
    // count of 0 gives 0, and the bytes 01 02 give 1 * 256 + 2 = 258.
    uint64_t value = 0;
    for (uint64_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The address in the subtype's family; a general subtype keeps it as it is.
CIPAddress inFamilyOf(CIPAddress address, CVariantSubType subtype) {
    // The address is passed by value, so the mapping touches only this copy and the caller's
    // address stays as it was.
    if (subtype.value() != CVariantSubType::GENERAL) {
        const int32_t family = CVariantSubType::addressType(subtype.value());
        if (family != address.family())
            address.mapTo(family);
    }
    return address;
}

// The address as a number: false for an IPv6 address whose upper 64 bits are not all zero.
bool addressValue(const CIPAddress& address, uint64_t& value) {
    value = 0;
    if (address.family() == CIPAddress::IPV4) {
        value = readBigEndian(address.raw_addr(), 4);
    } else if (address.family() == CIPAddress::IPV6) {
        const unsigned char* bytes = address.raw_addr();
        // Only the lower half fits the result: ::1 gives 1, while an address with any bit set in
        // its first eight bytes is refused.
        if (readBigEndian(bytes, 8) != 0)
            return false;
        value = readBigEndian(bytes + 8, 8);
    }
    return true;
}

// The bytes as a big-endian number; more than eight throw the message, '%1' the bytes.
uint64_t storeValue(const CHexStore& store, const char* method, const char* message) {
    // The limit counts bytes, not magnitude, so nine bytes are refused even if the first is zero.
    // An empty sequence passes and gives 0.
    if (store.size() > 8)
        QEL_THROW_STATIC(CException, method, CMessage(message) << store.string(),
                         CMessage("Integer overflow."));
    return readBigEndian(store.rawData(), store.size());
}

} // namespace

// Rows are source types, columns target types, in code order. Constant initialisation: the
// table is complete before any static constructor of any library runs.
constinit const CVariantConversion::Routine CVariantConversion::_table[81] = {
    // from unknown
    _unchanged,
    _forbiddenConversion,
    _unknownToBoolean,
    _forbiddenConversion,
    _unknownToString,
    _forbiddenConversion,
    _forbiddenConversion,
    _forbiddenConversion,
    _forbiddenConversion,
    // from ip address
    _forbiddenConversion,
    _ipaddressToIPAddress,
    _ipaddressToBoolean,
    _forbiddenConversion,
    _ipaddressToString,
    _ipaddressToHexstore,
    _ipaddressToInteger,
    _ipaddressToEndpoint,
    _ipaddressToUInteger,
    // from boolean
    _forbiddenConversion,
    _forbiddenConversion,
    _unchanged,
    _forbiddenConversion,
    _booleanToString,
    _booleanToHexstore,
    _booleanToInteger,
    _forbiddenConversion,
    _booleanToUInteger,
    // from time
    _forbiddenConversion,
    _forbiddenConversion,
    _timeToBoolean,
    _unchanged,
    _timeToString,
    _timeToHexstore,
    _timeToInteger,
    _forbiddenConversion,
    _timeToUInteger,
    // from string
    _forbiddenConversion,
    _stringToIPAddress,
    _stringToBoolean,
    _stringToTime,
    _unchanged,
    _stringToHexstore,
    _stringToInteger,
    _stringToEndpoint,
    _stringToUInteger,
    // from byte sequence
    _forbiddenConversion,
    _hexstoreToIPAddress,
    _hexstoreToBoolean,
    _hexstoreToTime,
    _hexstoreToString,
    _unchanged,
    _hexstoreToInteger,
    _forbiddenConversion,
    _hexstoreToUInteger,
    // from integer
    _forbiddenConversion,
    _integerToIPAddress,
    _integerToBoolean,
    _integerToTime,
    _integerToString,
    _integerToHexstore,
    _unchanged,
    _forbiddenConversion,
    _integerToUInteger,
    // from ip endpoint
    _forbiddenConversion,
    _endpointToIPAddress,
    _forbiddenConversion,
    _forbiddenConversion,
    _endpointToString,
    _forbiddenConversion,
    _forbiddenConversion,
    _unchanged,
    _forbiddenConversion,
    // from uinteger
    _forbiddenConversion,
    _uintegerToIPAddress,
    _uintegerToBoolean,
    _uintegerToTime,
    _uintegerToString,
    _uintegerToHexstore,
    _uintegerToInteger,
    _forbiddenConversion,
    _unchanged,
};

void CVariantConversion::convert(CVariant& variant, CVariantType target, CVariantSubType subtype,
                                 const char* hint) {
    // Nine target columns per source row: string (4) to integer (6) is entry 4 * 9 + 6 = 42. Both
    // codes must lie in 0 to 8, and a new kind means changing the factor, the table size and every
    // row together.
    const Routine routine = _table[variant._type.value() * 9 + target.value()];
    // Missing initialisers would be null, so this catches a gap if the table grows. At present
    // each of the 81 entries names a routine, and unsupported pairs throw in _forbiddenConversion.
    if (routine == nullptr)
        QEL_THROW_STATIC(CException, "CVariantConversion::convert",
                         CMessage("Cannot convert variant from type '%1' to type '%2'.")
                             << variant._type.string() << target.string(),
                         CMessage("No conversion for this combination."));
    // The routine receives the whole variant: it reads the member of the old type and writes that
    // of the new one.
    routine(variant, target, subtype, hint);
}

void CVariantConversion::_finish(CVariant& variant, CVariantType type, CVariantSubType subtype) {
    // Called as the last step of a conversion, once the new value is in place. If an earlier step
    // throws, the type still names the member with the old value.
    variant._type = type;
    variant._subtype = subtype;
}

// Used where source and target type are the same, apart from addresses. It keeps the subtype too,
// so a string marked as a function name stays marked when it is converted to a string of subtype
// 0.
void CVariantConversion::_unchanged(CVariant&, CVariantType, CVariantSubType, const char*) {}

void CVariantConversion::_forbiddenConversion(CVariant& variant, CVariantType target,
                                              CVariantSubType, const char*) {
    // Throws before touching the variant, so the value can still be used under its old type.
    QEL_THROW_STATIC(CException, "CVariantConversion::_forbiddenConversion",
                     CMessage("Cannot convert from type '%1' to '%2'.")
                         << variant._type.string() << target.string(),
                     CMessage("Invalid conversion."));
}

// ---------------------------------------------------------------------------------------------
// From unknown

void CVariantConversion::_unknownToBoolean(CVariant& v, CVariantType, CVariantSubType,
                                           const char*) {
    // The boolean member may still hold a value from an earlier type, so it is set explicitly.
    v._boolean = false;
    _finish(v, T::BOOLEAN, 0);
}

void CVariantConversion::_unknownToString(CVariant& v, CVariantType, CVariantSubType, const char*) {
    // Old text can remain in the member while the type is unknown; without this step it would
    // reappear as the value.
    v._string.clear();
    _finish(v, T::STRING, 0);
}

// ---------------------------------------------------------------------------------------------
// From ip address

void CVariantConversion::_ipaddressToIPAddress(CVariant& v, CVariantType, CVariantSubType subtype,
                                               const char*) {
    // No family is asked for, so the address and its own subtype both stay.
    if (subtype.value() == CVariantSubType::GENERAL)
        return;
    const int32_t family = CVariantSubType::addressType(subtype.value());
    if (v._ipaddress.family() == family)
        return;
    // The mapping works on the stored address itself, unlike the other conversions, which leave
    // their source member alone. The subtype is updated afterwards to match the new family.
    v._ipaddress.mapTo(family);
    _finish(v, T::IPADDRESS, subtype);
}

void CVariantConversion::_ipaddressToBoolean(CVariant& v, CVariantType, CVariantSubType,
                                             const char*) {
    v._boolean = v._ipaddress.isSet();
    _finish(v, T::BOOLEAN, 0);
}

void CVariantConversion::_ipaddressToString(CVariant& v, CVariantType, CVariantSubType,
                                            const char*) {
    v._string = v._ipaddress.string();
    _finish(v, T::STRING, 0);
}

void CVariantConversion::_ipaddressToHexstore(CVariant& v, CVariantType, CVariantSubType,
                                              const char*) {
    // The sequence is filled from the address object, and subtype 0 drops the family label.
    v._hexstore.set(v._ipaddress);
    _finish(v, T::HEXSTORE, 0);
}

// The exact value of the address; an IPv6 value beyond the target's range throws.
void CVariantConversion::_ipaddressToInteger(CVariant& v, CVariantType target, CVariantSubType,
                                             const char*) {
    uint64_t value = 0;
    // The order matters: value may be tested only if addressValue succeeded. An IPv4 address
    // passes, being at most 2^32 - 1, but an IPv6 address worth 2^63 or more does not fit the
    // signed range.
    if (!addressValue(v._ipaddress, value) || value > static_cast<uint64_t>(INT64_MAX))
        QEL_THROW_STATIC(CException, "CVariantConversion::_ipaddressToInteger",
                         CMessage("Cannot convert ip address '%1' to type '%2'.")
                             << v._ipaddress.string() << target.string(),
                         CMessage("Integer overflow."));
    v._integer = static_cast<int64_t>(value);
    _finish(v, T::INTEGER, 0);
}

void CVariantConversion::_ipaddressToEndpoint(CVariant& v, CVariantType, CVariantSubType,
                                              const char*) {
    v._endpoint.ip_address(v._ipaddress);
    // The endpoint member may still carry a port from an earlier value, so it is cleared on
    // purpose.
    v._endpoint.port(0);
    _finish(v, T::ENDPOINT, 0);
}

void CVariantConversion::_ipaddressToUInteger(CVariant& v, CVariantType target, CVariantSubType,
                                              const char*) {
    uint64_t value = 0;
    // All 64 bits are usable here, so there is no further range test as there is for the signed
    // integer.
    if (!addressValue(v._ipaddress, value))
        QEL_THROW_STATIC(CException, "CVariantConversion::_ipaddressToUInteger",
                         CMessage("Cannot convert ip address '%1' to type '%2'.")
                             << v._ipaddress.string() << target.string(),
                         CMessage("Integer overflow."));
    v._uinteger = value;
    _finish(v, T::UINTEGER, 0);
}

// ---------------------------------------------------------------------------------------------
// From boolean

void CVariantConversion::_booleanToString(CVariant& v, CVariantType, CVariantSubType, const char*) {
    v._string = v._boolean ? "true" : "false";
    _finish(v, T::STRING, 0);
}

void CVariantConversion::_booleanToHexstore(CVariant& v, CVariantType, CVariantSubType,
                                            const char*) {
    // Stored as a single byte, 01 or 00.
    const unsigned char byte = v._boolean ? 1 : 0;
    v._hexstore.set(&byte, 1);
    _finish(v, T::HEXSTORE, 0);
}

void CVariantConversion::_booleanToInteger(CVariant& v, CVariantType, CVariantSubType,
                                           const char*) {
    v._integer = v._boolean ? 1 : 0;
    _finish(v, T::INTEGER, 0);
}

void CVariantConversion::_booleanToUInteger(CVariant& v, CVariantType, CVariantSubType,
                                            const char*) {
    v._uinteger = v._boolean ? 1 : 0;
    _finish(v, T::UINTEGER, 0);
}

// ---------------------------------------------------------------------------------------------
// From time

void CVariantConversion::_timeToBoolean(CVariant& v, CVariantType, CVariantSubType, const char*) {
    // Any time other than 0 is true, negative ones included, which differs from the rule for
    // integers.
    v._boolean = v._time.value() != 0;
    _finish(v, T::BOOLEAN, 0);
}

void CVariantConversion::_timeToString(CVariant& v, CVariantType, CVariantSubType, const char*) {
    v._string = v._time.dateUTC();
    _finish(v, T::STRING, 0);
}

void CVariantConversion::_timeToHexstore(CVariant& v, CVariantType, CVariantSubType, const char*) {
    unsigned char bytes[8];
    // Eight bytes, highest first, whatever the machine's own order, unlike raw_data.
    // _hexstoreToTime reverses this, and negative times survive the round trip as two's
    // complement.
    writeBigEndian(static_cast<uint64_t>(v._time.value()), bytes);
    v._hexstore.set(bytes, 8);
    _finish(v, T::HEXSTORE, 0);
}

void CVariantConversion::_timeToInteger(CVariant& v, CVariantType, CVariantSubType, const char*) {
    v._integer = v._time.value();
    _finish(v, T::INTEGER, 0);
}

void CVariantConversion::_timeToUInteger(CVariant& v, CVariantType, CVariantSubType, const char*) {
    // A time before 0 keeps its bit pattern and so becomes a very large number.
    v._uinteger = static_cast<uint64_t>(v._time.value());
    _finish(v, T::UINTEGER, 0);
}

// ---------------------------------------------------------------------------------------------
// From string

void CVariantConversion::_stringToIPAddress(CVariant& v, CVariantType, CVariantSubType subtype,
                                            const char*) {
    // Parsing and mapping finish on a temporary address before the member is assigned, so a
    // failure in either leaves the member alone.
    v._ipaddress = inFamilyOf(CIPAddress(v._string), subtype);
    _finish(v, T::IPADDRESS, subtype);
}

void CVariantConversion::_stringToBoolean(CVariant& v, CVariantType, CVariantSubType, const char*) {
    // Only an empty text and "false" in any letter case are false. Everything else is true, "0"
    // and "no" included; this is looser than _readBoolean, which knows just two words.
    v._boolean = !(v._string.empty() || qel_text::equalsNoCase(v._string, "false"));
    _finish(v, T::BOOLEAN, 0);
}

void CVariantConversion::_stringToTime(CVariant& v, CVariantType, CVariantSubType, const char*) {
    // A fresh object, so that a text that is no date cannot leave the variant's earlier time
    // behind.
    CTimeT time;
    time.parseDateUTC(v._string); // a text that is no date leaves 0
    v._time = time;
    _finish(v, T::TIME, 0);
}

void CVariantConversion::_stringToHexstore(CVariant& v, CVariantType, CVariantSubType,
                                           const char*) {
    // Takes the characters themselves as bytes, so "AB" becomes 41 42. Hexadecimal notation is
    // understood by _readHexstore, which serves text assignment, not by this conversion.
    v._hexstore.set(reinterpret_cast<const unsigned char*>(v._string.data()), v._string.size());
    _finish(v, T::HEXSTORE, 0);
}

void CVariantConversion::_stringToInteger(CVariant& v, CVariantType target, CVariantSubType,
                                          const char*) {
    // The %lli format detects the base and stops at the first character that does not fit: "0x10"
    // gives 16, "010" gives 8 and "12abc" gives 12. Only a text with no number at its start is
    // refused.
    long long value = 0;
    // The published error catalogue gives this method text.
    if (std::sscanf(v._string.c_str(), "%lli", &value) != 1)
        QEL_THROW_STATIC(CException, "CVariant::_stringToInteger",
                         CMessage("Cannot convert variant value '%1' to type '%2'.")
                             << v._string << target.string(),
                         CMessage("Value is not an integer."));
    v._integer = value;
    _finish(v, T::INTEGER, 0);
}

void CVariantConversion::_stringToEndpoint(CVariant& v, CVariantType, CVariantSubType,
                                           const char*) {
    v._endpoint.set(v._string);
    _finish(v, T::ENDPOINT, 0);
}

void CVariantConversion::_stringToUInteger(CVariant& v, CVariantType target, CVariantSubType,
                                           const char*) {
    // Unlike the signed conversion, %llu reads decimal digits only: "010" gives 10, and "0x10"
    // gives 0 because reading stops at the x. A minus sign is accepted, so "-1" gives 2^64 - 1.
    unsigned long long value = 0;
    // The published error catalogue gives this method text.
    if (std::sscanf(v._string.c_str(), "%llu", &value) != 1)
        QEL_THROW_STATIC(CException, "CVariant::_stringToUInteger",
                         CMessage("Cannot convert variant value '%1' to type '%2'.")
                             << v._string << target.string(),
                         CMessage("Value is not an integer."));
    v._uinteger = value;
    _finish(v, T::UINTEGER, 0);
}

// ---------------------------------------------------------------------------------------------
// From byte sequence

void CVariantConversion::_hexstoreToIPAddress(CVariant& v, CVariantType, CVariantSubType,
                                              const char*) {
    v._ipaddress.set(v._hexstore.data(), v._hexstore.size());
    // The subtype follows the family of the address just built from the bytes; the requested
    // subtype is not consulted.
    _finish(v, T::IPADDRESS, CVariantSubType::type(v._ipaddress.family()));
}

void CVariantConversion::_hexstoreToBoolean(CVariant& v, CVariantType, CVariantSubType,
                                            const char*) {
    // The length decides, not the content: a single byte 00 is true and an empty sequence is
    // false.
    v._boolean = v._hexstore.size() > 0;
    _finish(v, T::BOOLEAN, 0);
}

void CVariantConversion::_hexstoreToTime(CVariant& v, CVariantType, CVariantSubType, const char*) {
    // A time is written as exactly eight bytes by _timeToHexstore, so shorter and longer sequences
    // are both refused instead of being padded or cut.
    if (v._hexstore.size() != 8)
        QEL_THROW_STATIC(CException, "CVariantConversion::_hexstoreToTime",
                         CMessage("Cannot convert byte sequence '%1' to a time value.")
                             << v._hexstore.string(),
                         CMessage("Invalid size."));
    v._time = CTimeT(static_cast<int64_t>(readBigEndian(v._hexstore.data(), 8)));
    _finish(v, T::TIME, 0);
}

void CVariantConversion::_hexstoreToString(CVariant& v, CVariantType, CVariantSubType,
                                           const char* hint) {
    if (hint != nullptr) {
        // The separator belongs to the sequence object, so it is changed on a copy; otherwise the
        // hint would also affect how the variant's own sequence is written later.
        CHexStore copy(v._hexstore);
        copy.setSeparator(hint);
        v._string = copy.string();
    } else {
        v._string = v._hexstore.string();
    }
    _finish(v, T::STRING, 0);
}

void CVariantConversion::_hexstoreToInteger(CVariant& v, CVariantType, CVariantSubType,
                                            const char*) {
    // Shorter sequences are not sign-extended: one byte FF gives 255, and only eight bytes FF give
    // -1.
    v._integer = static_cast<int64_t>(
        storeValue(v._hexstore, "CVariantConversion::_hexstoreToInteger",
                   "Cannot convert byte sequence '%1' to an integer."));
    _finish(v, T::INTEGER, 0);
}

void CVariantConversion::_hexstoreToUInteger(CVariant& v, CVariantType, CVariantSubType,
                                             const char*) {
    // The full 64-bit range fits, so the length test in storeValue is the only check needed.
    v._uinteger = storeValue(v._hexstore, "CVariantConversion::_hexstoreToUInteger",
                             "Cannot convert byte sequence '%1' to an unsigned integer.");
    _finish(v, T::UINTEGER, 0);
}

// ---------------------------------------------------------------------------------------------
// From integer and uinteger

void CVariantConversion::_numberToIPAddress(CVariant& v, uint64_t value, bool negative,
                                            CVariantSubType subtype, const char* method) {
    const int32_t family = CVariantSubType::addressType(subtype.value());
    // Zeroed in full, because the number fills only the last eight of the sixteen bytes and the
    // rest must be zero in an IPv6 address.
    unsigned char bytes[16] = {};
    if (family == CIPAddress::IPV4) {
        // Higher bits are dropped.
        writeBigEndian(value, bytes + 8);
        v._ipaddress.set(bytes + 12, 4);
    } else {
        // Reached for every family other than IPv4. A negative number has no place in 128 bits
        // here, since its sign would have to be spread over the upper half. The message casts the
        // pattern back to show the number as it was given.
        if (negative)
            QEL_THROW_STATIC(CException, method,
                             CMessage("Cannot convert variant value '%1' to type '%2'.")
                                 << std::to_string(static_cast<int64_t>(value))
                                 << CVariantType(T::IPADDRESS).string(),
                             CMessage("Value does not fit an ip address."));
        writeBigEndian(value, bytes + 8);
        // The number 1 becomes ::1, with the upper eight bytes left at zero.
        v._ipaddress.set(bytes, 16);
    }
    _finish(v, T::IPADDRESS, subtype);
}

void CVariantConversion::_integerToIPAddress(CVariant& v, CVariantType, CVariantSubType subtype,
                                             const char*) {
    // The cast loses the sign, so it is passed on separately for the IPv6 check and the message.
    _numberToIPAddress(v, static_cast<uint64_t>(v._integer), v._integer < 0, subtype,
                       "CVariantConversion::_integerToIPAddress");
}

void CVariantConversion::_integerToBoolean(CVariant& v, CVariantType, CVariantSubType,
                                           const char*) {
    // Negative numbers are false, whereas the same bit pattern held as an unsigned integer is
    // true.
    v._boolean = v._integer > 0;
    _finish(v, T::BOOLEAN, 0);
}

void CVariantConversion::_integerToTime(CVariant& v, CVariantType, CVariantSubType, const char*) {
    v._time = CTimeT(v._integer);
    _finish(v, T::TIME, 0);
}

void CVariantConversion::_integerToString(CVariant& v, CVariantType, CVariantSubType, const char*) {
    v._string = std::to_string(v._integer);
    _finish(v, T::STRING, 0);
}

// As few bytes as the unsigned pattern needs, but never seven: from 2^48 up all eight.
void CVariantConversion::_integerToHexstore(CVariant& v, CVariantType, CVariantSubType,
                                            const char*) {
    // Seen as unsigned, a negative number has its top bit set and so needs all eight bytes.
    const uint64_t pattern = static_cast<uint64_t>(v._integer);
    uint64_t count = 8;
    for (uint64_t k = 1; k <= 6; ++k) {
        // The limit for k bytes is 256^k - 1. For 256 the limit 255 fails and 65535 holds, so two
        // bytes are kept: 01 00. Zero fits the first limit and gives one byte 00.
        if (pattern <= (uint64_t{1} << (8 * k)) - 1) {
            count = k;
            break;
        }
    }
    unsigned char bytes[8];
    writeBigEndian(pattern, bytes);
    // Skips the leading zero bytes; with a count of 2 the copy starts at offset 6.
    v._hexstore.set(bytes + (8 - count), count);
    _finish(v, T::HEXSTORE, 0);
}

void CVariantConversion::_integerToUInteger(CVariant& v, CVariantType, CVariantSubType,
                                            const char*) {
    v._uinteger = static_cast<uint64_t>(v._integer);
    _finish(v, T::UINTEGER, 0);
}

void CVariantConversion::_uintegerToIPAddress(CVariant& v, CVariantType, CVariantSubType subtype,
                                              const char*) {
    // An unsigned value is never negative, so false is passed and even a number above INT64_MAX is
    // accepted for IPv6.
    _numberToIPAddress(v, v._uinteger, false, subtype, "CVariantConversion::_uintegerToIPAddress");
}

void CVariantConversion::_uintegerToBoolean(CVariant& v, CVariantType, CVariantSubType,
                                            const char*) {
    v._boolean = v._uinteger != 0;
    _finish(v, T::BOOLEAN, 0);
}

void CVariantConversion::_uintegerToTime(CVariant& v, CVariantType, CVariantSubType, const char*) {
    // A value above INT64_MAX turns into a negative time.
    v._time = CTimeT(static_cast<int64_t>(v._uinteger));
    _finish(v, T::TIME, 0);
}

void CVariantConversion::_uintegerToString(CVariant& v, CVariantType, CVariantSubType,
                                           const char*) {
    v._string = std::to_string(v._uinteger);
    _finish(v, T::STRING, 0);
}

void CVariantConversion::_uintegerToHexstore(CVariant& v, CVariantType, CVariantSubType,
                                             const char*) {
    unsigned char bytes[8];
    // The length is fixed at eight here, unlike the signed conversion: an unsigned 256 gives six
    // zero bytes, then 01 00, so the two kinds can produce different sequences for the same
    // number.
    writeBigEndian(v._uinteger, bytes);
    v._hexstore.set(bytes, 8);
    _finish(v, T::HEXSTORE, 0);
}

void CVariantConversion::_uintegerToInteger(CVariant& v, CVariantType, CVariantSubType,
                                            const char*) {
    // Keeps the bit pattern without a range check, so converting back restores the same unsigned
    // value.
    v._integer = static_cast<int64_t>(v._uinteger);
    _finish(v, T::INTEGER, 0);
}

// ---------------------------------------------------------------------------------------------
// From ip endpoint

void CVariantConversion::_endpointToIPAddress(CVariant& v, CVariantType, CVariantSubType subtype,
                                              const char*) {
    // The port is lost here, and converting back to an endpoint gives port 0.
    v._ipaddress = inFamilyOf(v._endpoint.ip_address(), subtype);
    _finish(v, T::IPADDRESS, subtype);
}

void CVariantConversion::_endpointToString(CVariant& v, CVariantType, CVariantSubType,
                                           const char*) {
    v._string = v._endpoint.string();
    _finish(v, T::STRING, 0);
}

// ---------------------------------------------------------------------------------------------
// Reading from text

bool CVariantConversion::_readQuoted(const std::string& text, CVariant& v) {
    // Quotes at both ends make the content a string whatever it looks like, so "123" in quotes
    // does not become a number. A lone quote character meets both tests and gives an empty string.
    if (text.empty() || text.front() != '"' || text.back() != '"')
        return false;
    std::string inner = text;
    // Whole runs of quotes go from each end, not just one pair.
    qel_text::trimLeft(inner, '"');
    qel_text::trimRight(inner, '"');
    v._string = inner;
    _finish(v, T::STRING, 0);
    return true;
}

bool CVariantConversion::_readBoolean(const std::string& text, CVariant& v) {
    bool value = false;
    if (qel_text::equalsNoCase(text, "true"))
        value = true;
    else if (!qel_text::equalsNoCase(text, "false"))
        return false;
    // Written only after the text has matched, since _guess tries the next reader on the same
    // variant after a false.
    v._boolean = value;
    _finish(v, T::BOOLEAN, 0);
    return true;
}

bool CVariantConversion::_readIPAddress(const std::string& text, CVariant& v) {
    std::string address = text;
    // Accepts the bracketed form in which IPv6 addresses stand before a port, such as [::1]. The
    // brackets are not checked for being a pair.
    qel_text::trimLeftAny(address, "[ \t");
    qel_text::trimRightAny(address, "] \t");
    // The text is checked before the member is touched, so a refused text leaves the variant's
    // address as it was.
    if (!CIPAddress::isValidText(address))
        return false;
    v._ipaddress._set(address);
    _finish(v, T::IPADDRESS, CVariantSubType::type(v._ipaddress.family()));
    return true;
}

bool CVariantConversion::_readEndpoint(const std::string& text, CVariant& v) {
    if (text.find(':') == std::string::npos)
        return false;
    std::string address = text;
    qel_text::trimRightAny(address, " \t");
    std::string portText;
    // Splitting at the last colon leaves the colons inside an IPv6 address alone: [::1]:443 gives
    // the port text 443, and _readIPAddress removes the brackets from the rest.
    qel_text::tokenFromEnd(address, ':', portText);
    if (portText.empty())
        return false;
    // The number atoi reads, without its undefined overflow: anything beyond the port range
    // does not fit. 0 needs a text that begins with '0' (so 0x50 is port 0).
    errno = 0;
    // Reading stops at the first character that is no digit, so "80abc" is port 80.
    const long port = std::strtol(portText.c_str(), nullptr, 10);
    if (errno == ERANGE || port < 0 || port > 65535)
        return false;
    // strtol also returns 0 when it finds no digits at all. The first character tells a real port
    // 0 from a text such as "abc".
    if (port == 0 && portText[0] != '0')
        return false;
    // Done after the port checks, because success already turns the variant into an address. The
    // lines below copy that address into the endpoint and set the type again.
    if (!_readIPAddress(address, v))
        return false;
    v._endpoint.ip_address(v._ipaddress);
    v._endpoint.port(static_cast<uint16_t>(port));
    _finish(v, T::ENDPOINT, 0);
    return true;
}

bool CVariantConversion::_readInteger(const std::string& text, CVariant& v) {
    const CNumberConversion number(text, 10);
    if (!number.isValid())
        return false;
    // The number's own form picks the type, so a text read for an integer variant can leave it
    // unsigned, and the reverse.
    if (number.isSigned()) {
        // The magnitude is negated as an unsigned value, so that 2^63 can become INT64_MIN without
        // signed overflow.
        v._integer = number.isNegative() ? static_cast<int64_t>(0 - number.value())
                                         : static_cast<int64_t>(number.value());
        _finish(v, T::INTEGER, 0);
    } else {
        v._uinteger = number.value();
        _finish(v, T::UINTEGER, 0);
    }
    return true;
}

bool CVariantConversion::_readTime(const std::string& text, CVariant& v) {
    // Parsed into a local object, so a text that is no date leaves the variant's time unchanged.
    CTimeT time;
    if (!time.parseDateUTC(text))
        return false;
    v._time = time;
    _finish(v, T::TIME, 0);
    return true;
}

bool CVariantConversion::_readHexstore(const std::string& text, CVariant& v) {
    // Tests the shape alone: two characters, then a dash, as in "0A-FF". A single byte such as
    // "0A" has no dash and is not recognised.
    if (text.size() < 3 || text[2] != '-' || text[0] == '-' || text[1] == '-')
        return false;
    // The member may carry another separator from a sequence assigned earlier, so it is set to the
    // dash that was just tested for before parsing.
    v._hexstore.setSeparator("-");
    v._hexstore.parse(text.c_str());
    _finish(v, T::HEXSTORE, 0);
    return true;
}

bool CVariantConversion::_readFunctionName(const std::string& text, CVariant& v) {
    // A lone "$" is not a name and stays plain text. The leading "$" is kept in the stored string,
    // and the subtype sets it apart from ordinary text.
    if (text.size() < 2 || text[0] != '$')
        return false;
    v._string = text;
    _finish(v, T::STRING, CVariantSubType::FUNCTION_NAME);
    return true;
}

void CVariantConversion::_guess(std::string text, CVariant& v) {
    // Refused up front, because the last fallback would otherwise accept it as an empty string.
    if (text.empty())
        QEL_THROW_STATIC(CException, "CVariantConversion::_guess",
                         CMessage("Cannot interpret variant."),
                         CMessage("Type cannot be deduced from an empty value."));
    // The first reader to accept wins, so the order is part of the rules. Quotes come first to
    // shield their content from the rest. Addresses come before endpoints, because a plain IPv6
    // address also contains colons and could be split into address and port.
    if (_readQuoted(text, v) || _readBoolean(text, v) || _readIPAddress(text, v) ||
        _readEndpoint(text, v) || _readInteger(text, v) || _readTime(text, v) ||
        _readHexstore(text, v) || _readFunctionName(text, v))
        return;
    // No reader claimed the text, so guessing ends in a plain string and a text that is not empty
    // always gets a type.
    v._string = text;
    _finish(v, T::STRING, 0);
}

void CVariantConversion::_require(CVariantType type, std::string text, CVariant& v) {
    // Stays null if the reader accepted the text. The failing cases only choose a message, and the
    // throw happens once, after the switch.
    const char* reason = nullptr;
    switch (type.value()) {
    case T::IPADDRESS:
        // The address may be of either family; the variant's subtype is set from the text, and the
        // one it had before is not enforced.
        if (!_readIPAddress(text, v))
            reason = "Value '%1' is not an ip address.";
        break;
    case T::BOOLEAN:
        if (!_readBoolean(text, v))
            reason = "Value '%1' is not a boolean value.";
        break;
    case T::TIME:
        if (!_readTime(text, v))
            reason = "Value '%1' is not a time value.";
        break;
    case T::STRING:
        // Quotes are removed at each end independently, so an opening quote without a closing one
        // goes as well, whereas _readQuoted insists on both.
        qel_text::trimLeft(text, '"');
        qel_text::trimRight(text, '"');
        v._string = text;
        _finish(v, T::STRING, 0);
        break;
    case T::HEXSTORE:
        if (!_readHexstore(text, v))
            reason = "Value '%1' is not a byte sequence.";
        break;
    // Both integer kinds share one reader, and the type it sets is the one that remains.
    case T::INTEGER:
    case T::UINTEGER:
        if (!_readInteger(text, v))
            reason = "Value '%1' is not an integer.";
        break;
    case T::ENDPOINT:
        if (!_readEndpoint(text, v))
            reason = "Value '%1' is not an endpoint.";
        break;
    default:
        // The published error catalogue gives this method text.
        QEL_THROW_STATIC(CException, "CVariant::_require",
                         CMessage("Cannot assign variant from text."),
                         CMessage("Unknown data type hint '%1'.") << type.string());
    }
    // The published error catalogue gives this method text.
    if (reason != nullptr)
        QEL_THROW_STATIC(CException, "CVariant::_require",
                         CMessage("Cannot assign variant from text."), CMessage(reason) << text);
}

} // namespace qel
