// class_a/standard/CIPAddress.cpp
#include "class_a/standard/CIPAddress.h"

#include "class_a/standard/CBitShift.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "platform/AddressText.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstring>

namespace qel {

// Bytes beyond addr_len() are always zero, so that copies, mapping and the bytes of an
// address that is not set never carry anything of an earlier value.

namespace {

// Parses, formats, compares, classifies and computes with IPv4 and IPv6 addresses, kept as a
// family code and sixteen bytes in network order. Text comes in through _parse, which clears the
// address first, so refused text leaves it not set. The compound operators work in place on the
// bytes and throw for an address that is not set; the plain ones apply them to a copy. IPv6
// subtraction is built on inversion and addition, createPrefix on the two shifts. category() feeds
// scope(), and both feed the node, link and site tests. The constant addresses are built from text
// on first use and then shared.
const CIPAddress& multicastFirst() {
    static const CIPAddress address("224.0.0.0");
    return address;
}

const CIPAddress& multicastLast() {
    static const CIPAddress address("239.255.255.255");
    return address;
}

const CIPAddress& mappedLoopback() {
    static const CIPAddress address("0000:0000:0000:0000:0000:ffff:7F00:0001");
    return address;
}

const CIPAddress& mappedPrefix() {
    static const CIPAddress address("0000:0000:0000:0000:0000:ffff:0000:0000");
    return address;
}

// A length of zero gives true, which is how an address that is not set comes out as zero in
// isZero() and as ANY in category().
bool allBytes(const uint8_t* bytes, size_t length, uint8_t value) {
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] != value)
            return false;
    return true;
}

uint32_t readV4(const uint8_t* bytes) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

void writeV4(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

uint64_t readU64(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

CIPAddress::CIPAddress(int32_t family) { reset(family); }

// The value is copied byte for byte, so a host-order number has to be converted first, as
// operator++ does with htonl(1). For family 255 the value is dropped and the bytes stay zero.
CIPAddress::CIPAddress(uint32_t value, int32_t family) : _family(family) {
    if (family == IPV4)
        std::memcpy(_bytes, &value, 4);
    else if (family == IPV6)
        std::memcpy(_bytes + 12, &value, 4);
}

CIPAddress::CIPAddress(const in_addr& address) { set(&address, sizeof address); }

CIPAddress::CIPAddress(const in6_addr& address) { set(&address, sizeof address); }

CIPAddress::CIPAddress(const std::string& text) { _set(text); }

CIPAddress::CIPAddress(const char* text) { _set(text); }

CIPAddress& CIPAddress::operator=(const in_addr& address) {
    set(&address, sizeof address);
    return *this;
}

CIPAddress& CIPAddress::operator=(const in6_addr& address) {
    set(&address, sizeof address);
    return *this;
}

CIPAddress& CIPAddress::operator=(const char* text) {
    _set(text);
    return *this;
}

CIPAddress::~CIPAddress() = default;

void CIPAddress::_clear() {
    _family = UNKNOWN;
    std::memset(_bytes, 0, sizeof _bytes);
}

// Clears before throwing, so that an address refused by set() does not keep its previous value.
void CIPAddress::_refuseLength() {
    _clear();
    // The published error catalogue gives this method text.
    QEL_THROW(CException, "CIPAddress::set", CMessage("Illegal operation."),
              CMessage("Address length does not match any known address type."));
}

// A null pointer is read as empty text, which _parseV4 refuses for lack of digits, so both end in
// the same exception.
void CIPAddress::_set(const char* text) {
    if (text == nullptr)
        text = "";
    _setText(text, std::strlen(text));
}

void CIPAddress::_set(const std::string& text) { _setText(text.c_str(), text.size()); }

void CIPAddress::_setText(const char* text, size_t length) {
    // The published error catalogue gives this method text.
    if (!_parse(text, length))
        QEL_THROW(CException, "CIPAddress::_set", CMessage("Cannot create an ip address."),
                  CMessage("Text '%1' is not a valid IP address.") << std::string(text, length));
}

void CIPAddress::string(const std::string& text) { _set(text); }

// Reports failure by its result instead of throwing, so that isValidText() can share it with
// _setText(). The text needs a terminating zero, because the IPv6 converter is given no length.
bool CIPAddress::_parse(const char* text, size_t length) {
    _clear();
    // A zero byte inside the text would cut it short for the converter: such a text is none.
    if (std::memchr(text, '\0', length) != nullptr)
        return false;
    if (std::memchr(text, ':', length) != nullptr) {
        // Converting into a local buffer keeps the member bytes zero when the converter refuses
        // the text.
        uint8_t bytes[16];
        if (!platform::ipv6FromText(text, bytes))
            return false;
        std::memcpy(_bytes, bytes, sizeof bytes);
        _family = IPV6;
        return true;
    }
    return _parseV4(text, length);
}

bool CIPAddress::_parseV4(const char* text, size_t length) {
    if (length >= 16)
        return false;
    uint8_t bytes[4];
    size_t part = 0;
    size_t i = 0;
    while (true) {
        unsigned value = 0;
        size_t digits = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            ++digits;
            ++i;
        }
        // The digit limit also rejects long runs whose value has wrapped around in unsigned
        // arithmetic. Leading zeros are read as decimal, so 010 is 10 and the IPv4 output of
        // fat_string() reads back as the same address.
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        bytes[part++] = static_cast<uint8_t>(value);
        if (i == length)
            break;
        // A dot after the fourth part ends the parse here, before a fifth part could be written
        // past the end of the array.
        if (text[i] != '.' || part == 4)
            return false;
        ++i;
    }
    // Catches text that ends too early: 1.2.3 leaves part at 3.
    if (part != 4)
        return false;
    std::memcpy(_bytes, bytes, 4);
    _family = IPV4;
    return true;
}

void CIPAddress::reset(int32_t family) {
    _clear();
    // Has to follow _clear(), which sets the family to 255.
    _family = family;
}

void CIPAddress::set_inaddr_any() {
    if (!isSet())
        QEL_THROW(CException, "CIPAddress::set_inaddr_any", CMessage("Illegal operation."),
                  CMessage("Unknown address types do not have an 'any' value."));
    std::memset(_bytes, 0, sizeof _bytes);
}

void CIPAddress::setLoopback() {
    if (!isSet())
        QEL_THROW(CException, "CIPAddress::setLoopback", CMessage("Illegal operation."),
                  CMessage("Unknown address types do not have a loopback value."));
    std::memset(_bytes, 0, sizeof _bytes);
    if (_family == IPV4) {
        _bytes[0] = 127;
        _bytes[3] = 1;
    } else if (_family == IPV6) {
        _bytes[15] = 1;
    }
}

void CIPAddress::_refuseRaw() const {
    // The published error catalogue gives this method text.
    QEL_THROW(CException, "CIPAddress::raw_addr", CMessage("Illegal operation."),
              CMessage("Unknown address types cannot provide raw address values."));
}

int32_t CIPAddress::addr_family() const {
    if (_family == IPV4)
        return AF_INET;
    if (_family == IPV6)
        return AF_INET6;
    QEL_THROW(CException, "CIPAddress::addr_family", CMessage("Illegal operation."),
              CMessage("Unknown address types do not have an address family."));
}

std::string CIPAddress::string() const {
    if (_family == IPV4)
        return _v4string();
    if (_family == IPV6)
        return _v6string();
    QEL_THROW(CException, "CIPAddress::string", CMessage("Illegal operation."),
              CMessage("Unknown address types cannot be serialized."));
}

std::string CIPAddress::_v4string() const {
    std::string text;
    const int32_t code = platform::addressToText(AF_INET, _bytes, text);
    if (code != 0)
        QEL_THROW_SYSTEM(CException, "CIPAddress::_v4string",
                         CMessage("Failed to convert ipv4 address to text."), code);
    return text;
}

std::string CIPAddress::_v6string() const {
    std::string text;
    const int32_t code = platform::addressToText(AF_INET6, _bytes, text);
    if (code != 0)
        QEL_THROW_SYSTEM(CException, "CIPAddress::_v6string",
                         CMessage("Failed to convert ipv6 address to text."), code);
    return text;
}

std::string CIPAddress::fat_string() const {
    // Written digit by digit: this is the stored form of every address a look-up binds.
    static const char kHex[] = "0123456789abcdef";
    if (_family == IPV4) {
        // The dots are laid down first and the digits written between them, each part starting
        // four columns after the last. The byte 7 becomes 007: 7 / 100 is 0, 7 / 10 % 10 is 0 and
        // 7 % 10 is 7.
        std::string text(15, '.');
        for (int i = 0; i < 4; ++i) {
            const unsigned value = _bytes[i];
            char* at = text.data() + 4 * i;
            at[0] = static_cast<char>('0' + value / 100);
            at[1] = static_cast<char>('0' + value / 10 % 10);
            at[2] = static_cast<char>('0' + value % 10);
        }
        return text;
    }
    if (_family == IPV6) {
        std::string text(39, ':');
        for (int i = 0; i < 16; ++i) {
            // A group of two bytes takes five columns, four digits and a colon: byte 3 is the
            // second byte of group 1 and starts at 5 + 2 = 7.
            char* at = text.data() + 5 * (i / 2) + 2 * (i % 2);
            at[0] = kHex[_bytes[i] >> 4];
            at[1] = kHex[_bytes[i] & 0x0F];
        }
        return text;
    }
    QEL_THROW(CException, "CIPAddress::fat_string", CMessage("Illegal operation."),
              CMessage("Unknown address types cannot be serialized."));
}

double CIPAddress::toDouble() const {
    if (_family == IPV4)
        return static_cast<double>(readV4(_bytes));
    if (_family == IPV6)
        return static_cast<double>(readU64(_bytes)) * 18446744073709551616.0 +
               static_cast<double>(readU64(_bytes + 8));
    return 0.0;
}

bool CIPAddress::isValidText(const std::string& text) {
    CIPAddress scratch(UNKNOWN);
    return scratch._parse(text.c_str(), text.size());
}

// Different families are unequal without a look at the bytes, so a set address can be compared
// with one that is not set. Two addresses that are both not set reach raw_addr(), which throws.
bool CIPAddress::operator==(const CIPAddress& other) const {
    if (_family != other._family)
        return false;
    const uint8_t* mine = raw_addr();
    const uint8_t* theirs = other.raw_addr();
    return std::memcmp(mine, theirs, addr_len()) == 0;
}

bool CIPAddress::operator!=(const CIPAddress& other) const { return !(*this == other); }

bool CIPAddress::operator>(const CIPAddress& other) const {
    if (!isSet() || !other.isSet())
        QEL_THROW(CException, "CIPAddress::operator>", CMessage("Illegal operation."),
                  CMessage("Cannot compare ip addresses of unknown type."));
    if (_family != other._family)
        return _family == IPV6;
    // The most significant byte comes first, so the bytewise comparison gives numeric order.
    return std::memcmp(_bytes, other._bytes, addr_len()) > 0;
}

// Once equality is ruled out, less means not greater. For addresses that are not set the exception
// comes from == or from >.
bool CIPAddress::operator<(const CIPAddress& other) const {
    if (*this == other)
        return false;
    return !(*this > other);
}

bool CIPAddress::operator<=(const CIPAddress& other) const {
    return *this < other || *this == other;
}

bool CIPAddress::operator>=(const CIPAddress& other) const {
    return *this > other || *this == other;
}

void CIPAddress::_checkSameFamily(const CIPAddress& other, const char* method) {
    if (_family != other._family)
        QEL_THROW(CException, method, CMessage("Illegal operation."),
                  CMessage("Type mismatch between ip addresses."));
}

CIPAddress& CIPAddress::operator+=(const CIPAddress& other) {
    _checkSameFamily(other, "CIPAddress::operator+=");
    if (_family == IPV4) {
        writeV4(_bytes, readV4(_bytes) + readV4(other._bytes));
        return *this;
    }
    uint8_t* mine = raw_addr();
    const uint8_t* theirs = other.raw_addr();
    unsigned carry = 0;
    // Adds from the last, least significant byte towards the first. With 0xFF + 0x01 the sum is
    // 0x100, so 0 is stored and 1 carried. Both bytes are read before one is written, so adding an
    // address to itself works. The carry out of byte 0 is dropped.
    for (size_t i = addr_len(); i-- > 0;) {
        const unsigned sum = mine[i] + theirs[i] + carry;
        mine[i] = static_cast<uint8_t>(sum);
        carry = sum >> 8;
    }
    return *this;
}

CIPAddress& CIPAddress::operator-=(const CIPAddress& other) {
    _checkSameFamily(other, "CIPAddress::operator-=");
    if (_family == IPV4) {
        writeV4(_bytes, readV4(_bytes) - readV4(other._bytes));
        return *this;
    }
    // Subtracts by adding the two's complement. For ::5 minus ::1, the copy of ::1 is inverted,
    // then incremented to all ones, and adding that to ::5 wraps around to ::4. Working on a copy
    // leaves the argument unchanged.
    CIPAddress negated(other);
    // This statement has an effect although its result is dropped: the operator inverts its
    // operand in place.
    ~negated;
    ++negated;
    return *this += negated;
}

CIPAddress CIPAddress::operator+(const CIPAddress& other) const {
    CIPAddress result(*this);
    result += other;
    return result;
}

CIPAddress CIPAddress::operator-(const CIPAddress& other) const {
    CIPAddress result(*this);
    result -= other;
    return result;
}

// htonl puts the 1 into the last of the four bytes, and using this address's own family lets the
// family check in += pass.
CIPAddress& CIPAddress::operator++() { return *this += CIPAddress(htonl(1), _family); }

CIPAddress CIPAddress::operator++(int) {
    CIPAddress before(*this);
    ++*this;
    return before;
}

CIPAddress& CIPAddress::operator--() { return *this -= CIPAddress(htonl(1), _family); }

CIPAddress CIPAddress::operator--(int) {
    CIPAddress before(*this);
    --*this;
    return before;
}

// Once the families match, one length bounds both byte arrays. The operation sees the bytes
// widened to unsigned, and the cast narrows its result back to eight bits.
template <class Op>
CIPAddress& CIPAddress::_combine(const CIPAddress& other, const char* method, Op op) {
    _checkSameFamily(other, method);
    uint8_t* mine = raw_addr();
    const uint8_t* theirs = other.raw_addr();
    for (size_t i = 0; i < addr_len(); ++i)
        mine[i] = static_cast<uint8_t>(op(mine[i], theirs[i]));
    return *this;
}

CIPAddress& CIPAddress::operator|=(const CIPAddress& other) {
    return _combine(other, "CIPAddress::operator|=", [](unsigned a, unsigned b) { return a | b; });
}

CIPAddress& CIPAddress::operator&=(const CIPAddress& other) {
    return _combine(other, "CIPAddress::operator&=", [](unsigned a, unsigned b) { return a & b; });
}

CIPAddress& CIPAddress::operator^=(const CIPAddress& other) {
    return _combine(other, "CIPAddress::operator^=", [](unsigned a, unsigned b) { return a ^ b; });
}

CIPAddress CIPAddress::operator|(const CIPAddress& other) const {
    CIPAddress result(*this);
    result |= other;
    return result;
}

CIPAddress CIPAddress::operator&(const CIPAddress& other) const {
    CIPAddress result(*this);
    result &= other;
    return result;
}

CIPAddress CIPAddress::operator^(const CIPAddress& other) const {
    CIPAddress result(*this);
    result ^= other;
    return result;
}

// Unlike the built-in ~, this changes the operand; a caller who still needs the original copies it
// first, as operator-= does.
CIPAddress CIPAddress::operator~() {
    uint8_t* mine = raw_addr();
    for (size_t i = 0; i < addr_len(); ++i)
        mine[i] = static_cast<uint8_t>(~mine[i]);
    return *this;
}

// Counts of 2^63 and more reach the shifter as negative counts, which it refuses.
CIPAddress& CIPAddress::operator<<=(uint64_t bits) {
    uint8_t* mine = raw_addr();
    CBitShift::left(mine, addr_len(), static_cast<int64_t>(bits));
    return *this;
}

CIPAddress& CIPAddress::operator>>=(uint64_t bits) {
    uint8_t* mine = raw_addr();
    CBitShift::right(mine, addr_len(), static_cast<int64_t>(bits));
    return *this;
}

CIPAddress CIPAddress::createPrefix(uint64_t bits) const {
    CIPAddress prefix(*this);
    const uint64_t width = 8 * static_cast<uint64_t>(addr_len());
    // Must come before the shifts: with more bits than the width, width - bits would wrap around
    // to a huge unsigned count.
    if (bits > width)
        QEL_THROW(CException, "CIPAddress::createPrefix",
                  CMessage("Cannot create prefix from ip address."),
                  CMessage("Address contains less than %1 bits.") << std::to_string(bits));
    prefix >>= width - bits;
    prefix <<= width - bits;
    return prefix;
}

// Masks of all ones or all zeros are refused, so the result lies between 1 and 31 for IPv4 and
// between 1 and 127 for IPv6. An address that is not set has category ANY and is refused the same
// way, before raw_addr() is called.
int32_t CIPAddress::prefixLenFromMask(const CIPAddress& mask) {
    const Category category = mask.category();
    bool valid = category != BROADCAST && category != ANY;
    int32_t ones = 0;
    if (valid) {
        const uint8_t* bytes = mask.raw_addr();
        const size_t length = mask.addr_len();
        size_t i = 0;
        while (i < length && bytes[i] == 0xFF) {
            ones += 8;
            ++i;
        }
        if (i < length) {
            uint8_t rest = bytes[i++];
            while (rest & 0x80) {
                ++ones;
                rest = static_cast<uint8_t>(rest << 1);
            }
            valid = rest == 0 && allBytes(bytes + i, length - i, 0);
        }
    }
    if (!valid)
        QEL_THROW_STATIC(CException, "CIPAddress::prefixLenFromMask",
                         CMessage("Cannot calculate prefix length from subnet mask."),
                         CMessage("Subnet mask is invalid."));
    return ones;
}

bool CIPAddress::isZero() const {
    return allBytes(_bytes, addr_len(), 0x00);
}

CIPAddress::Category CIPAddress::category() const {
    const size_t length = addr_len();
    // Tested before the all-ones case because a length of zero passes both tests; this order makes
    // an address that is not set ANY and not BROADCAST.
    if (allBytes(_bytes, length, 0x00))
        return ANY;
    if (allBytes(_bytes, length, 0xFF))
        return BROADCAST;
    if (_family == IPV4)
        return *this >= multicastFirst() && *this <= multicastLast() ? MULTICAST : UNICAST;
    return _bytes[0] == 0xFF ? MULTICAST : UNICAST;
}

CIPAddress::Scope CIPAddress::scope() const {
    const Category kind = category();
    if (_family == IPV4) {
        if (kind == UNICAST && _bytes[0] == 127 && _bytes[1] == 0 && _bytes[2] == 0 &&
            _bytes[3] == 1)
            return NODE_LOCAL;
        return GLOBAL;
    }
    switch (kind) {
    case UNICAST: {
        if ((_family == IPV6 && allBytes(_bytes, 15, 0) && _bytes[15] == 1) ||
            *this == mappedLoopback())
            return NODE_LOCAL;
        // With the first two bytes as one number, the mask 0xFFC0 compares the top ten bits:
        // 0xFEBF & 0xFFC0 is 0xFE80, so febf::1 is still link-local.
        const unsigned word = (static_cast<unsigned>(_bytes[0]) << 8) | _bytes[1];
        if ((word & 0xFFC0) == 0xFE80)
            return LINK_LOCAL;
        if ((word & 0xFFC0) == 0xFEC0)
            return SITE_LOCAL;
        // Compares the top three bits, so first bytes 0x20 to 0x3F match, as in 2001:db8::1.
        if ((_bytes[0] & 0xE0) == 0x20)
            return GLOBAL_UNICAST;
        return GLOBAL;
    }
    case MULTICAST:
        // The low four bits of the second byte carry the multicast scope, and the mask drops the
        // flag bits above them: ff02::1 gives 2, link-local.
        switch (_bytes[1] & 0x0F) {
        case 1:
            return NODE_LOCAL;
        case 2:
            return LINK_LOCAL;
        case 5:
            return SITE_LOCAL;
        case 8:
            return ORG_LOCAL;
        case 14:
            return GLOBAL;
        default:
            return UNKNOWN_SCOPE;
        }
    case BROADCAST:
        return UNKNOWN_SCOPE;
    // Both :: and an address that is not set arrive here and count as GLOBAL.
    case ANY:
        break;
    }
    return GLOBAL;
}

// The category test matters: ff01::1 has scope NODE_LOCAL but is multicast, so the answer is
// false. The link and site tests follow the same pattern.
bool CIPAddress::isNodeLocal() const { return category() == UNICAST && scope() == NODE_LOCAL; }

bool CIPAddress::isLinkLocal() const { return category() == UNICAST && scope() == LINK_LOCAL; }

bool CIPAddress::isSiteLocal() const { return category() == UNICAST && scope() == SITE_LOCAL; }

bool CIPAddress::isV6MappedV4() const {
    // The family is tested first because createPrefix(96) throws for a 32-bit address. The prefix
    // has a zero tail, so it can be compared with the constant as a whole.
    return _family == IPV6 && createPrefix(96) == mappedPrefix();
}

void CIPAddress::mapTo(int32_t family) {
    if (family == _family)
        return;
    if (family == IPV4) {
        if (!isV6MappedV4())
            QEL_THROW(CException, "CIPAddress::mapTo",
                      CMessage("Cannot map address %1 to ipv4.") << string(),
                      CMessage("Address is not a v6-mapped-v4 address."));
        uint8_t v4[4];
        // The four bytes are saved first because _clear() wipes them; clearing also keeps the
        // bytes beyond the IPv4 length zero.
        std::memcpy(v4, _bytes + 12, 4);
        _clear();
        std::memcpy(_bytes, v4, 4);
        _family = IPV4;
        return;
    }
    if (family == IPV6) {
        // Whatever family this was, its first four bytes (zero when not set) become the tail.
        uint8_t v4[4];
        std::memcpy(v4, _bytes, 4);
        _clear();
        _bytes[10] = 0xFF;
        _bytes[11] = 0xFF;
        std::memcpy(_bytes + 12, v4, 4);
        _family = IPV6;
        return;
    }
    QEL_THROW(CException, "CIPAddress::mapTo", CMessage("Illegal operation."),
              CMessage("Unknown address type cannot be mapped to another type."));
}

} // namespace qel
