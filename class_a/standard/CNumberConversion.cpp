// class_a/standard/CNumberConversion.cpp
#include "class_a/standard/CNumberConversion.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace qel {

namespace {

// Converts text to numbers with strtoll, strtoull and strtod, and numbers to text with snprintf.
// The reads share helpers that demand a fully consumed text and an errno still at 0. Narrower
// integer conversions read 64 bits first and then check the target's range, so a text beyond 64
// bits fails as unreadable, while one that only misses the narrower type fails as an overflow. The
// strict decimal reads use from_chars instead. An object parses once in its constructor, and its
// accessors throw later if that reading failed.
bool validRadix(int radix) { return radix == 0 || (radix >= 2 && radix <= 36); }

// Complete readings only, as int64_t or uint64_t; error is errno after the reading (EINVAL for
// a bad radix).
template <class T> bool readInteger(const std::string& text, int radix, T& out, int& error) {
    out = 0;
    if (!validRadix(radix)) {
        error = EINVAL;
        return false;
    }
    const char* begin = text.c_str();
    char* end = nullptr;
    // The strto functions never reset errno on success, so a stale value from an earlier call
    // would make a good reading fail.
    errno = 0;
    if constexpr (std::is_signed_v<T>)
        out = static_cast<T>(std::strtoll(begin, &end, radix));
    else
        out = static_cast<T>(std::strtoull(begin, &end, radix));
    error = errno;
    // "12x" stops at the x and fails, as does a text with an embedded NUL. The empty text passes
    // with 0, because end and begin coincide at size 0; callers that must refuse it test for it
    // themselves.
    return error == 0 && end == begin + text.size();
}

bool readDouble(const std::string& text, double& out, int& error) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    out = std::strtod(begin, &end);
    error = errno;
    // The last condition refuses the empty text, for which strtod consumes nothing and returns 0.
    return error == 0 && end == begin + text.size() && (end != begin || out != 0.0);
}

// The error goes into the exception as the system error: ERANGE for a value out of range, EINVAL
// for a bad radix.
[[noreturn]] void throwUnreadable(const char* method, const std::string& text, int error) {
    QEL_THROW_SYSTEM_STATIC(CNumberConversionException, method,
                            CMessage("Cannot deserialize number '%1' from text.") << text, error);
}

[[noreturn]] void throwOverflow(const char* method, const CMessage& reason) {
    QEL_THROW_STATIC(CNumberConversionException, method,
                     CMessage("Cannot deserialize number from text."), reason);
}

// The width is either filled in as a message argument or part of a fixed text. The fixed texts
// cover 8, 16 and 32 bits only; any other width would get the 32-bit one.
CMessage overflowReason(const std::string& text, int bits, bool widthAsArgument) {
    if (widthAsArgument)
        return CMessage("Value '%1' overflows %2 bits.") << text << bits;
    return CMessage(bits == 8    ? "Value '%1' overflows 8 bits."
                    : bits == 16 ? "Value '%1' overflows 16 bits."
                                 : "Value '%1' overflows 32 bits.")
           << text;
}

// Reads with the 64-bit conversion of T's signedness, then checks T's range.
template <class T>
T inRange(const char* method, const std::string& text, int radix, bool widthAsArgument) {
    // Used for the messages only; the range checks rely on numeric_limits. For int8_t, "200" reads
    // as 200, exceeds 127 and is reported as overflowing 8 bits.
    constexpr int bits = static_cast<int>(sizeof(T) * 8);
    if constexpr (std::is_signed_v<T>) {
        const int64_t v = CNumberConversion::toInt64(text, radix);
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
            throwOverflow(method, overflowReason(text, bits, widthAsArgument));
        return static_cast<T>(v);
    } else {
        // A text with a minus sign already fails in this call, so only the upper bound is left to
        // check.
        const uint64_t v = CNumberConversion::toUInt64(text, radix);
        if (v > std::numeric_limits<T>::max())
            throwOverflow(method, overflowReason(text, bits, widthAsArgument));
        return static_cast<T>(v);
    }
}

template <class... Args> std::string print(const char* format, Args... args) {
    char buffer[80];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n < 0)
        return std::string();
    // snprintf returns the length without the terminator, so 79 characters still fit the buffer
    // and 80 do not.
    if (static_cast<size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<size_t>(n));
    // One character more than the text, for the terminator that snprintf writes; the resize then
    // drops it.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<size_t>(n));
    return text;
}

template <class N> bool readDecimalAs(const std::string& text, N& out) {
    // Index of the first digit: 1 after a minus sign of a signed type, else 0. For an unsigned
    // type the minus sign stays in the checked part and is refused as a non-digit.
    const size_t digits = std::is_signed_v<N> && !text.empty() && text[0] == '-' ? 1 : 0;
    // The size test catches the empty text and a lone "-", and guarantees that text[digits] exists
    // below.
    if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    // "0" and "-0" pass, "07" and "-07" do not: for "-07" digits is 1 and the size 3 exceeds 2.
    if (text[digits] == '0' && text.size() > digits + 1)
        return false;
    N value{};
    // from_chars ignores the locale and reports an out-of-range value as an error, such as
    // "2147483648" for int32_t. The local value keeps out unchanged on failure.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    out = value;
    return true;
}

} // namespace

CNumberConversion::CNumberConversion(const std::string& text, int radix) : _text(text) {
    // The sign is looked for where the reading finds it: after any leading white space.
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    // Empty or blank text leaves the object invalid, whereas the static integer conversions read
    // the empty text as 0.
    if (start == text.size())
        return;
    const char first = text[start];
    // A plus sign also selects the signed reading, so such a text is limited to the int64_t range.
    // Both flags are set before validity is known; the accessors throw before exposing them for an
    // invalid text.
    _signed = first == '-' || first == '+';
    _negative = first == '-';
    int error = 0;
    const std::string rest = text.substr(start);
    if (_signed) {
        int64_t v = 0;
        _valid = readInteger(rest, radix, v, error);
        // Negating in uint64_t avoids signed overflow for the lowest value: -9223372036854775808
        // converts to 2^63, and 0 - 2^63 is again 2^63. Likewise -5 becomes 2^64 - 5 and then 5.
        if (_valid)
            _magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    } else {
        uint64_t v = 0;
        _valid = readInteger(rest, radix, v, error);
        if (_valid)
            _magnitude = v;
    }
}

uint64_t CNumberConversion::value() const {
    if (!_valid)
        QEL_THROW_STATIC(CNumberConversionException, "CNumberConversion::value",
                         CMessage("Cannot deserialize number from text."),
                         CMessage("Value '%1' is not a valid number.") << _text);
    return _magnitude;
}

bool CNumberConversion::isSigned() const {
    // Called only for its exception when the text was invalid; the result is not needed.
    value();
    return _signed;
}

bool CNumberConversion::isNegative() const {
    value();
    return _negative;
}

bool CNumberConversion::readDecimal(const std::string& text, int32_t& out) {
    return readDecimalAs(text, out);
}

bool CNumberConversion::readDecimal(const std::string& text, uint32_t& out) {
    return readDecimalAs(text, out);
}

bool CNumberConversion::isNumber(const std::string& text, int radix) {
    // Needed because readInteger accepts the empty text as 0.
    if (text.empty())
        return false;
    int error = 0;
    // strtoull would accept a minus sign and wrap the value, so negative texts are checked against
    // the int64_t range instead.
    if (text.find('-') != std::string::npos) {
        int64_t v = 0;
        return readInteger(text, radix, v, error);
    }
    uint64_t v = 0;
    return readInteger(text, radix, v, error);
}

uint64_t CNumberConversion::toUInt64(const std::string& text, int radix) {
    // Tested before reading, since strtoull turns "-1" into 18446744073709551615 without an error.
    if (text.find('-') != std::string::npos)
        QEL_THROW_STATIC(CNumberConversionException, "CNumberConversion::toUInt64",
                         CMessage("Cannot deserialize number from text."),
                         CMessage("Invalid format '%1' appears signed.") << text);
    uint64_t v = 0;
    int error = 0;
    if (!readInteger(text, radix, v, error))
        throwUnreadable("CNumberConversion::toUInt64", text, error);
    return v;
}

int64_t CNumberConversion::toInt64(const std::string& text, int radix) {
    int64_t v = 0;
    int error = 0;
    if (!readInteger(text, radix, v, error))
        throwUnreadable("CNumberConversion::toInt64", text, error);
    return v;
}

// Always 32 bits, whatever the platform's long. This group and the fixed-width one below differ in
// the method name reported and in how the overflow message states the width, not in the values
// accepted.
int32_t CNumberConversion::toLong(const std::string& text, int radix) {
    return inRange<int32_t>("CNumberConversion::toLong", text, radix, true);
}
uint32_t CNumberConversion::toULong(const std::string& text, int radix) {
    return inRange<uint32_t>("CNumberConversion::toULong", text, radix, true);
}
int32_t CNumberConversion::toInt(const std::string& text, int radix) {
    return inRange<int32_t>("CNumberConversion::toInt", text, radix, true);
}
uint32_t CNumberConversion::toUInt(const std::string& text, int radix) {
    return inRange<uint32_t>("CNumberConversion::toUInt", text, radix, true);
}
int16_t CNumberConversion::toShort(const std::string& text, int radix) {
    return inRange<int16_t>("CNumberConversion::toShort", text, radix, true);
}
uint16_t CNumberConversion::toUShort(const std::string& text, int radix) {
    return inRange<uint16_t>("CNumberConversion::toUShort", text, radix, true);
}
int8_t CNumberConversion::toInt8(const std::string& text, int radix) {
    return inRange<int8_t>("CNumberConversion::toInt8", text, radix, false);
}
uint8_t CNumberConversion::toUInt8(const std::string& text, int radix) {
    return inRange<uint8_t>("CNumberConversion::toUInt8", text, radix, false);
}
int16_t CNumberConversion::toInt16(const std::string& text, int radix) {
    return inRange<int16_t>("CNumberConversion::toInt16", text, radix, false);
}
uint16_t CNumberConversion::toUInt16(const std::string& text, int radix) {
    return inRange<uint16_t>("CNumberConversion::toUInt16", text, radix, false);
}
int32_t CNumberConversion::toInt32(const std::string& text, int radix) {
    return inRange<int32_t>("CNumberConversion::toInt32", text, radix, false);
}
uint32_t CNumberConversion::toUInt32(const std::string& text, int radix) {
    return inRange<uint32_t>("CNumberConversion::toUInt32", text, radix, false);
}

double CNumberConversion::toDouble(const std::string& text) {
    double v = 0;
    int error = 0;
    if (!readDouble(text, v, error))
        throwUnreadable("CNumberConversion::toDouble", text, error);
    return v;
}

float CNumberConversion::toFloat(const std::string& text) {
    // Read as double first, so "1e39" and "1e-50" arrive as finite, nonzero values and the check
    // below can refuse them; "1e400" already fails in readDouble.
    double v = 0;
    int error = 0;
    if (!readDouble(text, v, error))
        throwUnreadable("CNumberConversion::toFloat", text, error);
    // Narrowing a finite value beyond the float range has no defined result; one that
    // vanishes would silently read as 0. Both are range errors, as strtof reports them.
    if (std::isfinite(v) && (std::fabs(v) > FLT_MAX || (v != 0.0 && static_cast<float>(v) == 0.0f)))
        throwUnreadable("CNumberConversion::toFloat", text, ERANGE);
    // Infinities and NaN, which strtod reads from "inf" and "nan", skip the finite check and pass
    // through.
    return static_cast<float>(v);
}

// The value is printed as a number, not a character: 65 gives "65".
std::string CNumberConversion::uint8ToString(uint8_t value) { return print("%hhu", value); }
std::string CNumberConversion::int8ToString(int8_t value) { return print("%hhi", value); }
std::string CNumberConversion::uint16ToString(uint16_t value) { return print("%hu", value); }
std::string CNumberConversion::int16ToString(int16_t value) { return print("%hi", value); }
// Widened so that the argument matches %llu exactly; a mismatch in a variadic call is undefined.
std::string CNumberConversion::uint32ToString(uint32_t value) {
    return print("%llu", static_cast<unsigned long long>(value));
}
std::string CNumberConversion::int32ToString(int32_t value) {
    return print("%lli", static_cast<long long>(value));
}
std::string CNumberConversion::uint64ToString(uint64_t value) {
    return print("%llu", static_cast<unsigned long long>(value));
}
std::string CNumberConversion::int64ToString(int64_t value) {
    return print("%lli", static_cast<long long>(value));
}
std::string CNumberConversion::longToString(int32_t value) { return print("%" PRIi32, value); }
std::string CNumberConversion::ulongToString(uint32_t value) { return print("%" PRIu32, value); }
std::string CNumberConversion::intToString(int32_t value) { return print("%i", value); }
std::string CNumberConversion::uintToString(uint32_t value) { return print("%u", value); }
std::string CNumberConversion::shortToString(int16_t value) { return print("%hi", value); }
std::string CNumberConversion::ushortToString(uint16_t value) {
    return print("%u", static_cast<unsigned>(value));
}
// Large values lose digits and switch to an exponent: 1234567 gives "1.23457e+06", so reading the
// text back need not return the same value.
std::string CNumberConversion::doubleToString(double value) { return print("%g", value); }
// Small values vanish: 0.0000001 gives "0.000000". The decimal point follows the C locale, as it
// does in strtod.
std::string CNumberConversion::floatToString(float value) {
    return print("%f", static_cast<double>(value));
}

} // namespace qel
