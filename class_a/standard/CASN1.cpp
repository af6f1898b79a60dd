// class_a/standard/CASN1.cpp
#include "class_a/standard/CASN1.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CVarbind.h"
#include "class_a/standard/qel_text.h"
#include "class_a/standard/qel_text_escape.h"

#include <cstring>
#include <string>

namespace qel {


namespace {

// Encodes and decodes single ASN.1 items and the SNMP variable bindings built from them. An
// encoder writes at a position, takes the octets used off remaining and returns the next free
// position; a decoder checks identifier and length against the octets available before it reads
// content. output and input turn a CVarbind into octets and back by way of snmp_build_var_op and
// snmp_parse_var_op. Failures are thrown as CException, except that snmp_build_var_op returns null
// when its envelope does not fit. Floats, doubles and some 64-bit integers travel wrapped inside
// an Opaque item.
constexpr uint8_t kOpaque = 0x44;
// First octet of a wrapped value inside an Opaque. The inner tag and a one-octet inner length
// follow it, so wrapping costs three octets beyond the Opaque header: hence n + 3, and 7 and 11
// for float and double.
constexpr uint8_t kSpecial = 0x9F;
constexpr uint8_t kCounter64 = 0x76;
constexpr uint8_t kFloat = 0x78;
constexpr uint8_t kDouble = 0x79;
constexpr uint8_t kInteger64 = 0x7A;
constexpr uint8_t kUInteger64 = 0x7B;
// Limits the entries asn_build_objid accepts and also sizes the local array in snmp_build_var_op,
// which relies on the encoder refusing anything longer.
constexpr uint64_t kMaxObjid = 100;
// The largest length that fits the form 0x82, high octet, low octet, which is the longest the
// encoders write. Decoding accepts lengths up to 0x7FFFFFFF.
constexpr uint64_t kMaxLength = 0xFFFF;

// An Opaque is unwrapped just when kSpecial is followed by one of these; other Opaque content
// stays as plain octets.
bool isSpecial(uint8_t inner) {
    return inner == kCounter64 || inner == kFloat || inner == kDouble || inner == kInteger64 ||
           inner == kUInteger64;
}

// Octets of the minimal two's-complement form of a value of `width` octets: the top octet is
// dropped while the top nine bits are all zero or all one.
unsigned minimalOctets(uint64_t value, unsigned width) {
    unsigned n = width;
    // Brings the top nine bits down to the bottom: 23 for four octets, 55 for eight.
    const unsigned shift = width * 8 - 9;
    uint64_t v = value;
    // Eight octets are handled apart because shifting a 64-bit value by 64 is undefined.
    const uint64_t mask = width == 8 ? ~uint64_t(0) : (uint64_t(1) << (width * 8)) - 1;
    v &= mask;
    // 128 in four octets loses two zero octets and stops at 0x00800000, whose top nine bits are
    // 000000001, so n is 2 and the content 00 80. One octet fewer would leave 80, which reads back
    // as -128. For -1 the loop runs down to a single FF; it stops at one octet because a number
    // needs at least that.
    while (n > 1) {
        const uint64_t top = (v >> shift) & 0x1FF;
        if (top != 0 && top != 0x1FF)
            break;
        v = (v << 8) & mask;
        --n;
    }
    return n;
}

// The low n octets of value, most significant first.
uint8_t* putBigEndian(uint8_t* pos, uint64_t value, unsigned n) {
    // n may be at most 8: a ninth octet would ask for a shift by 64, which is undefined.
    for (unsigned i = n; i > 0; --i)
        *pos++ = static_cast<uint8_t>(value >> ((i - 1) * 8));
    return pos;
}

// Content read as a big-endian two's-complement number, sign-extended.
uint64_t readSigned(const uint8_t* content, uint32_t length) {
    // Starting from all ones is what extends the sign: FF 7F becomes -129. Empty content reads as
    // 0. Beyond eight octets the first ones are shifted out, so callers limit the length before
    // they call.
    uint64_t value = (length != 0 && (content[0] & 0x80) != 0) ? ~uint64_t(0) : 0;
    for (uint32_t i = 0; i < length; ++i)
        value = (value << 8) | content[i];
    return value;
}

// Octets of one base-128 value.
unsigned objidOctets(uint64_t value) {
    // Each octet carries seven bits, so the bounds are 2^7, 2^14, 2^21 and 2^28. Five octets hold
    // 35 bits, enough for the largest value passed in, a leading value of 80 plus a full 32-bit
    // number.
    if (value < 0x80)
        return 1;
    if (value < 0x4000)
        return 2;
    if (value < 0x200000)
        return 3;
    if (value < 0x10000000)
        return 4;
    return 5;
}

uint8_t* putObjidValue(uint8_t* pos, uint64_t value) {
    const unsigned n = objidOctets(value);
    // The top bit says that more octets follow, so it is set on all but the last. 311 is 2 * 128 +
    // 55 and comes out as 82 37.
    for (unsigned i = n; i > 0; --i) {
        const uint8_t group = static_cast<uint8_t>((value >> ((i - 1) * 7)) & 0x7F);
        *pos++ = i > 1 ? static_cast<uint8_t>(group | 0x80) : group;
    }
    return pos;
}

} // namespace

CASN1::~CASN1() = default;

// ---- Shared checks ----

void CASN1::_asn_parse_length_check(const char* kind, const uint8_t* after, const uint8_t* start,
                                    uint32_t length, uint64_t remaining) {
    // Decoders pass null here on purpose to report a null argument of their own. The test must
    // come first and must throw, because the code after such a call uses those pointers.
    if (after == nullptr)
        QEL_THROW(CException, "CASN1::_asn_parse_length_check",
                  CMessage("Failed to decode ASN.1 object of type '%1'.") << kind,
                  CMessage("Invalid buffer."));
    // Octets between the start of the item and its content. The comparison below is made in 64
    // bits, so header plus length cannot wrap: with a header of 2 and a length of 5, at least 7
    // octets must remain.
    const int64_t header = after - start;
    if (static_cast<int32_t>(length) < 0 || header < 0 || header > 0x7FFFFFFF ||
        remaining < static_cast<uint64_t>(header) + length)
        _malformed(kind);
}

// Must not return: callers go on to read the buffer straight after the call, without a return of
// their own.
void CASN1::_malformed(const char* kind) {
    // The published error catalogue gives this method text.
    QEL_THROW(CException, "CASN1::_asn_parse_length_check",
              CMessage("Failed to decode ASN.1 object of type '%1'.") << kind,
              CMessage("Malformed buffer."));
}

void CASN1::_asn_build_header_check(const char* kind, const uint8_t* after, uint64_t remaining,
                                    uint64_t length) {
    // The same convention as in decoding: a null position reports a null argument of the calling
    // encoder.
    if (after == nullptr)
        QEL_THROW(CException, "CASN1::_asn_build_header_check",
                  CMessage("Failed to encode ASN.1 object of type '%1'.") << kind,
                  CMessage("Invalid buffer."));
    // Called after the header has been written, so remaining counts what is left behind it and is
    // compared with the content alone.
    if (remaining < length)
        QEL_THROW(CException, "CASN1::_asn_build_header_check",
                  CMessage("Failed to encode ASN.1 object of type '%1'.") << kind,
                  CMessage("Malformed buffer."));
}

void CASN1::_asn_realloc_header_check(const char* kind, uint8_t** buffer, uint64_t* bufferLength,
                                      uint64_t length) {
    // buffer is the address of the caller's pointer, so both levels are tested before either is
    // used.
    if (buffer == nullptr || *buffer == nullptr || bufferLength == nullptr)
        QEL_THROW(CException, "CASN1::_asn_realloc_header_check",
                  CMessage("Failed to create ASN.1 header for object of type '%1'.") << kind,
                  CMessage("Invalid buffer."));
    if (*bufferLength < length)
        QEL_THROW(CException, "CASN1::_asn_realloc_header_check",
                  CMessage("Failed to create ASN.1 header for object of type '%1'.") << kind,
                  CMessage("Malformed buffer."));
}

void CASN1::_asn_bitstring_check(const char* kind, uint64_t length) {
    // A bit string begins with an octet that counts its unused bits, so empty content cannot stand
    // for one.
    if (length == 0)
        QEL_THROW(CException, "CASN1::_asn_bitstring_check",
                  CMessage("Failed to encode ASN.1 object of type '%1'.") << kind,
                  CMessage("Invalid length."));
}

// ---- Lengths and headers ----

const uint8_t* CASN1::asn_parse_length(const uint8_t* pos, uint32_t* length, uint64_t available) {
    if (pos == nullptr || length == nullptr)
        QEL_THROW(CException, "CASN1::asn_parse_length",
                  CMessage("Failed to decode ASN.1 object length."), CMessage("Invalid buffer."));
    if (available < 1)
        QEL_THROW(CException, "CASN1::asn_parse_length",
                  CMessage("Failed to decode ASN.1 object length."), CMessage("Malformed buffer."));
    const uint8_t first = *pos;
    // Short form: below 0x80 the octet is itself the length.
    if (first < 0x80) {
        *length = first;
        return pos + 1;
    }
    // Long form: the low seven bits count the length octets that follow. 82 01 2C has two of them,
    // gives 300 and moves on by three. 0x80 counts none, which announces an indefinite length.
    const unsigned count = first & 0x7F;
    if (count == 0)
        QEL_THROW(CException, "CASN1::asn_parse_length",
                  CMessage("Failed to decode ASN.1 object length."),
                  CMessage("Indefinite length is not supported."));
    if (count > 4)
        QEL_THROW(CException, "CASN1::asn_parse_length",
                  CMessage("Failed to decode ASN.1 object length."),
                  CMessage("Data length larger than %1 is not supported.") << 4);
    // The first octet and all the counted ones must be there before the loop reads them.
    if (available < 1 + count)
        QEL_THROW(CException, "CASN1::asn_parse_length",
                  CMessage("Failed to decode ASN.1 object length."), CMessage("Malformed buffer."));
    uint32_t value = 0;
    for (unsigned i = 1; i <= count; ++i)
        value = (value << 8) | pos[i];
    // With the top bit refused, a length fits a signed 32-bit number, as _asn_parse_length_check
    // also demands.
    if ((value & 0x80000000u) != 0)
        QEL_THROW(CException, "CASN1::asn_parse_length",
                  CMessage("Failed to decode ASN.1 object length."),
                  CMessage("Data length is negative."));
    *length = value;
    return pos + 1 + count;
}

// The length field at lengthPos must end before `end`; a field cut short is the item's fault.
const uint8_t* CASN1::_parseLengthWithin(const char* kind, const uint8_t* lengthPos,
                                         const uint8_t* end, uint32_t* length) {
    // Tested before the first read, as an item may end right after its identifier.
    if (lengthPos >= end)
        _malformed(kind);
    const uint8_t first = *lengthPos;
    const unsigned count = first & 0x7F;
    // Catches a cut such as 82 01 with nothing behind it, where three octets are needed and two
    // are left. An indefinite length and a count above 4 pass through on purpose, so that
    // asn_parse_length can report them with their own messages.
    if (first > 0x80 && count <= 4 && static_cast<uint64_t>(end - lengthPos) < 1u + count)
        _malformed(kind);
    return asn_parse_length(lengthPos, length, static_cast<uint64_t>(end - lengthPos));
}

// Identifier and length of a plain item within the octets available, checked for kind.
const uint8_t* CASN1::_parseItem(const char* kind, const uint8_t* pos, uint64_t available,
                                 uint8_t* tag, uint32_t* length) {
    if (pos == nullptr || tag == nullptr)
        _asn_parse_length_check(kind, nullptr, pos, 0, available);
    // The identifier octet may be read just when at least one octet is available.
    if (available < 1)
        _malformed(kind);
    *tag = *pos;
    const uint8_t* content = _parseLengthWithin(kind, pos + 1, pos + available, length);
    // Once this passes, the whole content lies within the available octets, which is what lets the
    // decoders read length octets without further checks.
    _asn_parse_length_check(kind, content, pos, *length, available);
    return content;
}

uint8_t* CASN1::asn_build_length(uint8_t* pos, uint64_t* remaining, uint64_t length) {
    if (pos == nullptr || remaining == nullptr)
        QEL_THROW(CException, "CASN1::asn_build_length",
                  CMessage("Failed to encode ASN.1 header length."), CMessage("Invalid buffer."));
    // 5 is written as 05, 200 as 81 C8 and 300 as 82 01 2C.
    const uint64_t needed = length < 0x80 ? 1 : length <= 0xFF ? 2 : 3;
    // Both limits are tested before the first octet is written, so a refused length changes
    // neither the buffer nor remaining.
    if (length > kMaxLength || *remaining < needed)
        QEL_THROW(CException, "CASN1::asn_build_length",
                  CMessage("Failed to encode ASN.1 header length."), CMessage("Invalid length."));
    if (needed == 1) {
        *pos++ = static_cast<uint8_t>(length);
    } else if (needed == 2) {
        *pos++ = 0x81;
        *pos++ = static_cast<uint8_t>(length);
    } else {
        *pos++ = 0x82;
        *pos++ = static_cast<uint8_t>(length >> 8);
        *pos++ = static_cast<uint8_t>(length);
    }
    *remaining -= needed;
    return pos;
}

// Leaves the content's length in remaining, unlike the asn_parse_ decoders, which subtract the
// item they consumed. A wrapped value is reported by its inner tag, length and content, so the
// caller does not see the Opaque.
const uint8_t* CASN1::_asn_parse_header(const uint8_t* pos, uint64_t* remaining, uint8_t* tag) {
    if (pos == nullptr || remaining == nullptr || tag == nullptr)
        QEL_THROW(CException, "CASN1::_asn_parse_header",
                  CMessage("Failed to decode ASN.1 object id and length."),
                  CMessage("Invalid buffer."));
    const uint64_t available = *remaining;
    if (available < 1)
        _malformed("header");
    // Five low bits all set announce an identifier of several octets, which reading a single octet
    // cannot follow.
    if ((*pos & 0x1F) == 0x1F)
        QEL_THROW(CException, "CASN1::_asn_parse_header",
                  CMessage("Failed to decode ASN.1 object id and length."),
                  CMessage("ASN extension octets are not supported."));
    uint8_t found = *pos;
    uint32_t length = 0;
    const uint8_t* content = _parseLengthWithin("header", pos + 1, pos + available, &length);
    _asn_parse_length_check("header", content, pos, length, available);
    // 44 07 9F 78 04 and four more octets: the outer content is 7 long and starts with 9F 78, so
    // the tag becomes 0x78, remaining becomes 4 and the returned position is five octets past pos.
    if (found == kOpaque && length >= 2 && content[0] == kSpecial && isSpecial(content[1])) {
        // The inner item must lie within the Opaque's content.
        const uint8_t* end = content + length;
        uint32_t inner = 0;
        const uint8_t* value = _parseLengthWithin("opaque header", content + 2, end, &inner);
        // Measured from pos, not from the inner item, so that header and limit share a starting
        // point: the inner value must finish by the end of the Opaque.
        _asn_parse_length_check("opaque header", value, pos, inner,
                                static_cast<uint64_t>(end - pos));
        found = content[1];
        content = value;
        length = inner;
    }
    *tag = found;
    *remaining = length;
    return content;
}

const uint8_t* CASN1::_asn_parse_sequence(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                          uint8_t expected) {
    // From here remaining holds the length of the sequence's content, the bound for reading its
    // members.
    const uint8_t* content = _asn_parse_header(pos, remaining, tag);
    if (*tag != expected)
        QEL_THROW(CException, "CASN1::_asn_parse_sequence",
                  CMessage("Failed to decode ASN.1 header."), CMessage("Unexpected type."));
    return content;
}

// Charges one octet for the tag, and asn_build_length charges one to three more. Room for the
// content is not checked here; each encoder that has content does that next.
uint8_t* CASN1::asn_build_header(uint8_t* pos, uint64_t* remaining, uint8_t tag, uint64_t length) {
    if (pos == nullptr || remaining == nullptr)
        QEL_THROW(CException, "CASN1::asn_build_header", CMessage("Failed to encode ASN.1 header."),
                  CMessage("Invalid buffer."));
    if (*remaining == 0)
        QEL_THROW(CException, "CASN1::asn_build_header", CMessage("Failed to encode ASN.1 header."),
                  CMessage("Invalid length."));
    *pos = tag;
    --*remaining;
    return asn_build_length(pos + 1, remaining, length);
}

// Writes the four-octet header even for short content: a length of 5 becomes 82 00 05 after the
// tag. That fixed size lets snmp_build_var_op reserve the space first and fill in the length once
// the content is written.
uint8_t* CASN1::asn_build_sequence(uint8_t* pos, uint64_t* remaining, uint8_t tag,
                                   uint64_t length) {
    if (pos == nullptr || remaining == nullptr)
        QEL_THROW(CException, "CASN1::asn_build_sequence",
                  CMessage("Failed to encode ASN.1 sequence header."), CMessage("Invalid buffer."));
    if (*remaining < 4 || length > kMaxLength)
        QEL_THROW(CException, "CASN1::asn_build_sequence",
                  CMessage("Failed to encode ASN.1 sequence header."), CMessage("Invalid length."));
    pos[0] = tag;
    pos[1] = 0x82;
    pos[2] = static_cast<uint8_t>(length >> 8);
    pos[3] = static_cast<uint8_t>(length);
    *remaining -= 4;
    return pos + 4;
}

// Works out the size of the whole packet, header included, from its first octets. The result may
// exceed available, so a caller can learn how much is still to come.
uint64_t CASN1::asn_check_packet(const uint8_t* pos, uint64_t available) {
    if (pos == nullptr || available < 2)
        QEL_THROW(CException, "CASN1::asn_check_packet", CMessage("Failed to parse ASN buffer."),
                  CMessage("Invalid length."));
    if (pos[0] != 0x30)
        QEL_THROW(CException, "CASN1::asn_check_packet", CMessage("Failed to parse ASN buffer."),
                  CMessage("Wrong type."));
    // 30 0A gives 10 + 2 = 12.
    if (pos[1] < 0x80)
        return static_cast<uint64_t>(pos[1]) + 2;
    const uint64_t count = pos[1] & 0x7F;
    if (available < count + 2)
        QEL_THROW(CException, "CASN1::asn_check_packet", CMessage("Failed to parse ASN buffer."),
                  CMessage("Invalid length."));
    uint32_t length = 0;
    // Starts at the length octet, hence one octet fewer available. It also refuses 0x80 and counts
    // above 4. For 30 82 01 2C the result is 300 + 2 + 2 = 304.
    asn_parse_length(pos + 1, &length, available - 1);
    return static_cast<uint64_t>(length) + count + 2;
}

// ---- Decoders ----

const uint8_t* CASN1::asn_parse_int(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                    int32_t* value, uint64_t size) {
    // size is what the caller says its target holds; the test comes before anything is written
    // through value.
    if (size != 4)
        QEL_THROW(CException, "CASN1::asn_parse_int",
                  CMessage("Failed to decode ASN.1 signed integer."),
                  CMessage("Target type 'integer' has size is %1, should be %2.") << size << 4u);
    // Guards the read of *remaining below; pos and tag are tested in _parseItem.
    if (remaining == nullptr || value == nullptr)
        _asn_parse_length_check("integer", nullptr, pos, 0, 0);
    uint32_t length = 0;
    const uint8_t* content = _parseItem("integer", pos, *remaining, tag, &length);
    // Longer content is refused even if the extra octets are padding. Empty content passes and
    // yields 0.
    if (length > 4)
        QEL_THROW(CException, "CASN1::asn_parse_int",
                  CMessage("Failed to decode ASN.1 signed integer."),
                  CMessage("ASN.1 integer length %1 is greater than target integer length %2.")
                      << length << 4u);
    *value = static_cast<int32_t>(static_cast<uint32_t>(readSigned(content, length)));
    // end minus pos spans header and content, so 02 01 05 takes three octets off remaining.
    const uint8_t* end = content + length;
    *remaining -= static_cast<uint64_t>(end - pos);
    return end;
}

const uint8_t* CASN1::asn_parse_unsigned_int(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                             uint32_t* value, uint64_t size) {
    if (size != 4)
        QEL_THROW(CException, "CASN1::asn_parse_unsigned_int",
                  CMessage("Failed to decode ASN.1 unsigned integer."),
                  CMessage("Target type 'integer' has size is %1, should be %2.") << size << 4u);
    if (remaining == nullptr || value == nullptr)
        _asn_parse_length_check("uinteger", nullptr, pos, 0, 0);
    uint32_t length = 0;
    const uint8_t* content = _parseItem("uinteger", pos, *remaining, tag, &length);
    // A fifth octet is accepted just as the leading 00 that keeps a large value from looking
    // negative: 00 FF FF FF FF is 4294967295. Four octets FF FF FF FF give the same, because the
    // extended sign is cut off in the cast to 32 bits.
    if (length > 5 || (length == 5 && content[0] != 0))
        QEL_THROW(CException, "CASN1::asn_parse_unsigned_int",
                  CMessage("Failed to decode ASN.1 unsigned integer."),
                  CMessage("ASN.1 integer length %1 is greater than target integer length %2.")
                      << length << 4u);
    *value = static_cast<uint32_t>(readSigned(content, length));
    const uint8_t* end = content + length;
    *remaining -= static_cast<uint64_t>(end - pos);
    return end;
}

const uint8_t* CASN1::asn_parse_unsigned_int64(const uint8_t* pos, uint64_t* remaining,
                                               uint8_t* tag, WordPair* value, uint64_t size) {
    if (size != 8)
        QEL_THROW(CException, "CASN1::asn_parse_unsigned_int64",
                  CMessage("Failed to decode ASN.1 unsigned 64 bit integer."),
                  CMessage("Target type 'integer' has size is %1, should be %2.") << size << 8u);
    if (remaining == nullptr || value == nullptr)
        _asn_parse_length_check("uinteger64", nullptr, pos, 0, 0);
    uint32_t length = 0;
    const uint8_t* content = _parseItem("uinteger64", pos, *remaining, tag, &length);
    // 12 is the three wrapper octets plus at most nine for the value. An item that does not match
    // keeps its tag and is read as a plain integer.
    if (*tag == kOpaque && length >= 2 && length <= 12 && content[0] == kSpecial &&
        (content[1] == kCounter64 || content[1] == kUInteger64)) {
        *tag = content[1];
        // Taken while length still describes the Opaque; the next call overwrites it with the
        // inner length.
        const uint8_t* end = content + length;
        const uint8_t* inner = _parseLengthWithin("opaque uinteger64", content + 2, end, &length);
        _asn_parse_length_check("opaque uinteger64", inner, pos, length,
                                static_cast<uint64_t>(end - pos));
        content = inner;
    }
    // Nine octets are needed for a value with its top bit set, and the first must then be 00,
    // which readSigned shifts out.
    if (length > 9 || (length == 9 && content[0] != 0))
        QEL_THROW(CException, "CASN1::asn_parse_unsigned_int64",
                  CMessage("Failed to decode ASN.1 unsigned 64 bit integer."),
                  CMessage("ASN.1 integer length %1 is greater than target integer length %2.")
                      << length << 9u);
    const uint64_t v = readSigned(content, length);
    // The two halves of the 64-bit value: 2^32 + 5 gives high 1 and low 5.
    value->high = static_cast<uint32_t>(v >> 32);
    value->low = static_cast<uint32_t>(v);
    const uint8_t* end = content + length;
    *remaining -= static_cast<uint64_t>(end - pos);
    return end;
}

const uint8_t* CASN1::asn_parse_signed_int64(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                             WordPair* value, uint64_t size) {
    if (size != 8)
        QEL_THROW(CException, "CASN1::asn_parse_signed_int64",
                  CMessage("Failed to decode ASN.1 signed 64 bit integer."),
                  CMessage("Target type 'integer' has size is %1, should be %2.") << size << 8u);
    if (remaining == nullptr || value == nullptr)
        _asn_parse_length_check("integer64", nullptr, pos, 0, 0);
    uint32_t length = 0;
    const uint8_t* content = _parseItem("integer64", pos, *remaining, tag, &length);
    // Unlike the unsigned decoder, this one accepts just the wrapped form; a plain integer item is
    // refused.
    if (!(*tag == kOpaque && length >= 2 && length <= 12 && content[0] == kSpecial &&
          content[1] == kInteger64))
        QEL_THROW(CException, "CASN1::asn_parse_signed_int64",
                  CMessage("Failed to decode ASN.1 signed 64 bit integer."),
                  CMessage("Invalid type."));
    *tag = kInteger64;
    // Saved before length is replaced by the inner length, since it bounds the inner item.
    const uint8_t* end = content + length;
    content = _parseLengthWithin("integer64", content + 2, end, &length);
    _asn_parse_length_check("integer64", content, pos, length, static_cast<uint64_t>(end - pos));
    if (length > 9 || (length == 9 && content[0] != 0))
        QEL_THROW(CException, "CASN1::asn_parse_signed_int64",
                  CMessage("Failed to decode ASN.1 signed 64 bit integer."),
                  CMessage("ASN.1 integer length %1 is greater than target integer length %2.")
                      << length << 9u);
    const uint64_t v = readSigned(content, length);
    value->high = static_cast<uint32_t>(v >> 32);
    value->low = static_cast<uint32_t>(v);
    end = content + length;
    *remaining -= static_cast<uint64_t>(end - pos);
    return end;
}

const uint8_t* CASN1::asn_parse_float(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                      float* value, uint64_t size) {
    if (size != 4)
        QEL_THROW(CException, "CASN1::asn_parse_float", CMessage("Failed to decode ASN.1 float."),
                  CMessage("Target type 'float' has size is %1, should be %2.") << size << 4u);
    if (remaining == nullptr || value == nullptr)
        _asn_parse_length_check("float", nullptr, pos, 0, 0);
    uint32_t length = 0;
    const uint8_t* content = _parseItem("float", pos, *remaining, tag, &length);
    // 7 is the three wrapper octets and the four of the float. An item that is not wrapped goes on
    // to the length test below and keeps its own tag.
    if (*tag == kOpaque && length == 7) {
        if (content[0] != kSpecial || content[1] != kFloat)
            QEL_THROW(CException, "CASN1::asn_parse_float",
                      CMessage("Failed to decode ASN.1 float."),
                      CMessage("ASN.1 float length %1 is larger than target float length %2.")
                          << length << 4u);
        const uint8_t* end = content + length;
        content = _parseLengthWithin("opaque float", content + 2, end, &length);
        _asn_parse_length_check("opaque float", content, pos, length,
                                static_cast<uint64_t>(end - pos));
        *tag = kFloat;
    }
    // length now belongs to the inner item if there was one, so both forms must end up with four
    // octets.
    if (length != 4)
        QEL_THROW(CException, "CASN1::asn_parse_float", CMessage("Failed to decode ASN.1 float."),
                  CMessage("ASN.1 float length %1 is larger than target float length %2.")
                      << length << 4u);
    // The octets are first assembled as a number and then copied bit for bit. This makes the
    // result independent of the host's byte order, and memcpy avoids reading an integer through a
    // float pointer.
    const uint32_t bits = static_cast<uint32_t>(readSigned(content, 4));
    std::memcpy(value, &bits, sizeof bits);
    const uint8_t* end = content + length;
    *remaining -= static_cast<uint64_t>(end - pos);
    return end;
}

const uint8_t* CASN1::asn_parse_double(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                       double* value, uint64_t size) {
    if (size != 8)
        QEL_THROW(CException, "CASN1::asn_parse_double", CMessage("Failed to decode ASN.1 double."),
                  CMessage("Target type 'double' has size is %1, should be %2.") << size << 8u);
    if (remaining == nullptr || value == nullptr)
        _asn_parse_length_check("double", nullptr, pos, 0, 0);
    uint32_t length = 0;
    const uint8_t* content = _parseItem("double", pos, *remaining, tag, &length);
    // 3 wrapper octets and 8 for the double.
    if (*tag == kOpaque && length == 11) {
        if (content[0] != kSpecial || content[1] != kDouble)
            QEL_THROW(CException, "CASN1::asn_parse_double",
                      CMessage("Failed to decode ASN.1 double."),
                      CMessage("ASN.1 double length %1 is larger than target double length %2.")
                          << length << 8u);
        const uint8_t* end = content + length;
        content = _parseLengthWithin("opaque double", content + 2, end, &length);
        _asn_parse_length_check("opaque double", content, pos, length,
                                static_cast<uint64_t>(end - pos));
        *tag = kDouble;
    }
    if (length != 8)
        QEL_THROW(CException, "CASN1::asn_parse_double", CMessage("Failed to decode ASN.1 double."),
                  CMessage("ASN.1 double length %1 is larger than target double length %2.")
                      << length << 8u);
    // With exactly eight octets the starting sign bits are all shifted out, so bits holds the
    // content and nothing else.
    const uint64_t bits = readSigned(content, 8);
    std::memcpy(value, &bits, sizeof bits);
    const uint8_t* end = content + length;
    *remaining -= static_cast<uint64_t>(end - pos);
    return end;
}

const uint8_t* CASN1::asn_parse_string(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                       uint8_t* buffer, uint64_t* capacity) {
    if (remaining == nullptr || buffer == nullptr || capacity == nullptr)
        _asn_parse_length_check("string", nullptr, pos, 0, 0);
    uint32_t length = 0;
    const uint8_t* content = _parseItem("string", pos, *remaining, tag, &length);
    // capacity is the size of the buffer on entry and the number of octets copied on return.
    if (length > *capacity)
        QEL_THROW(CException, "CASN1::asn_parse_string", CMessage("Failed to decode ASN.1 string."),
                  CMessage("ASN.1 string length %1 is larger than target buffer length %2.")
                      << length << *capacity);
    std::memcpy(buffer, content, length);
    // The closing zero is a convenience for when there is room. A string that fills the buffer has
    // none, so callers must go by the returned length.
    if (length < *capacity)
        buffer[length] = 0;
    *capacity = length;
    const uint8_t* end = content + length;
    *remaining -= static_cast<uint64_t>(end - pos);
    return end;
}

const uint8_t* CASN1::asn_parse_bitstring(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                          uint8_t* buffer, uint64_t* capacity) {
    if (remaining == nullptr || buffer == nullptr || capacity == nullptr)
        _asn_parse_length_check("bitstring", nullptr, pos, 0, 0);
    uint32_t length = 0;
    const uint8_t* content = _parseItem("bitstring", pos, *remaining, tag, &length);
    if (length > *capacity)
        QEL_THROW(CException, "CASN1::asn_parse_bitstring",
                  CMessage("Failed to decode ASN.1 bitstring."),
                  CMessage("ASN.1 bitstring length %1 is greater than target buffer length %2.")
                      << length << *capacity);
    // Refuses an empty bit string before anything is copied. No closing zero is added here, unlike
    // for strings.
    _asn_bitstring_check("bitstring", length);
    std::memcpy(buffer, content, length);
    *capacity = length;
    const uint8_t* end = content + length;
    *remaining -= static_cast<uint64_t>(end - pos);
    return end;
}

const uint8_t* CASN1::asn_parse_null(const uint8_t* pos, uint64_t* remaining, uint8_t* tag) {
    if (pos == nullptr || remaining == nullptr || tag == nullptr)
        _asn_parse_length_check("null", nullptr, pos, 0, 0);
    if (*remaining < 1)
        _malformed("null");
    uint32_t length = 0;
    // A null has no content, so the position after its length field is also the end of the item:
    // 05 00 takes two octets.
    const uint8_t* end = _parseLengthWithin("null", pos + 1, pos + *remaining, &length);
    *tag = *pos;
    if (length != 0)
        QEL_THROW(CException, "CASN1::asn_parse_null",
                  CMessage("Failed to decode ASN.1 null value."), CMessage("Value is malformed."));
    *remaining -= static_cast<uint64_t>(end - pos);
    return end;
}

const uint8_t* CASN1::asn_parse_objid(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                      uint32_t* objid, uint64_t* capacity) {
    if (remaining == nullptr || objid == nullptr || capacity == nullptr)
        _asn_parse_length_check("object_id", nullptr, pos, 0, 0);
    uint32_t length = 0;
    const uint8_t* content = _parseItem("object_id", pos, *remaining, tag, &length);
    const uint8_t* end = content + length;
    *remaining -= static_cast<uint64_t>(end - pos);
    // Empty content decodes to one entry of 0. The second entry is cleared too if there is room,
    // though the count returned is 1.
    if (length == 0) {
        if (*capacity < 1)
            QEL_THROW(CException, "CASN1::asn_parse_objid",
                      CMessage("Failed to decode ASN.1 object id."), CMessage("OID is too long."));
        objid[0] = 0;
        if (*capacity > 1)
            objid[1] = 0;
        *capacity = 1;
        return end;
    }
    // The leading value fills two entries.
    uint64_t units = *capacity > 0 ? *capacity - 1 : 0;
    // Values are stored from index 1, which leaves index 0 free for the split of the leading
    // value; that is why one entry of the capacity is held back.
    uint64_t filled = 1;
    const uint8_t* p = content;
    while (p < end && units > 0) {
        --units;
        uint32_t value = 0;
        uint8_t octet = 0;
        do {
            octet = *p++;
            // Above 25 bits, the next shift by seven would push bits out of the 32-bit value.
            if ((value >> 25) != 0) // a sub-identifier wider than 32 bits
                QEL_THROW(CException, "CASN1::asn_parse_objid",
                          CMessage("Failed to decode ASN.1 object id."), CMessage("Syntax error."));
            // Traced for 82 37: value is 2 after the first octet, then 2 * 128 + 55 = 311.
            value = (value << 7) + (octet & 0x7F);
        } while ((octet & 0x80) != 0 && p < end);
        // The last octet read still announced another one, so the content ends in the middle of a
        // value.
        if ((octet & 0x80) != 0)
            QEL_THROW(CException, "CASN1::asn_parse_objid",
                      CMessage("Failed to decode ASN.1 object id."), CMessage("Syntax error."));
        objid[filled++] = value;
    }
    // Octets left over mean the entries ran out. This also stops a capacity of 0 or 1, for which
    // the loop did not run, before objid[1] is read below.
    if (p < end)
        QEL_THROW(CException, "CASN1::asn_parse_objid",
                  CMessage("Failed to decode ASN.1 object id."), CMessage("OID is too long."));
    // The leading value is 40 times the first entry plus the second, and the first is at most 2:
    // 43 splits into 1 and 3, 39 into 0 and 39, 100 into 2 and 20.
    const uint32_t leading = objid[1];
    if (leading < 40) {
        objid[0] = 0;
        objid[1] = leading;
    } else if (leading < 80) {
        objid[0] = 1;
        objid[1] = leading - 40;
    } else {
        objid[0] = 2;
        objid[1] = leading - 80;
    }
    *capacity = filled;
    return end;
}

// ---- Encoders ----

uint8_t* CASN1::asn_build_int(uint8_t* pos, uint64_t* remaining, uint8_t tag, const int32_t* value,
                              uint64_t size) {
    if (size != 4)
        QEL_THROW(CException, "CASN1::asn_build_int",
                  CMessage("Failed to encode ASN.1 signed integer."),
                  CMessage("Source type 'integer' has size is %1, should be %2.") << size << 4u);
    // pos, remaining and value are tested together; the call with a null position exists for its
    // exception.
    if (pos == nullptr || remaining == nullptr || value == nullptr)
        _asn_build_header_check("integer", nullptr, 0, 0);
    // Keeps the bit pattern and makes the shifts that follow unsigned.
    const uint32_t v = static_cast<uint32_t>(*value);
    // The content's size must be known first, as the header carries it: -129 needs two octets, FF
    // 7F.
    const unsigned n = minimalOctets(v, 4);
    uint8_t* p = asn_build_header(pos, remaining, tag, n);
    _asn_build_header_check("integer", p, *remaining, n);
    *remaining -= n;
    return putBigEndian(p, v, n);
}

uint8_t* CASN1::asn_build_unsigned_int(uint8_t* pos, uint64_t* remaining, uint8_t tag,
                                       const uint32_t* value, uint64_t size) {
    if (size != 4)
        QEL_THROW(CException, "CASN1::asn_build_unsigned_int",
                  CMessage("Failed to encode ASN.1 unsigned integer."),
                  CMessage("Source type 'integer' has size is %1, should be %2.") << size << 4u);
    if (pos == nullptr || remaining == nullptr || value == nullptr)
        _asn_build_header_check("uinteger", nullptr, 0, 0);
    const uint32_t v = *value;
    // A set top bit needs a leading 00. Without this case minimalOctets would take 0xFFFFFFFF for
    // -1 and keep a single octet.
    const unsigned n = (v & 0x80000000u) != 0 ? 5 : minimalOctets(v, 4);
    uint8_t* p = asn_build_header(pos, remaining, tag, n);
    _asn_build_header_check("uinteger", p, *remaining, n);
    *remaining -= n;
    return putBigEndian(p, v, n); // the fifth octet from the top is 0x00
}

uint8_t* CASN1::asn_build_unsigned_int64(uint8_t* pos, uint64_t* remaining, uint8_t tag,
                                         const WordPair* value, uint64_t size) {
    if (size != 8)
        QEL_THROW(CException, "CASN1::asn_build_unsigned_int64",
                  CMessage("Failed to encode ASN.1 unsigned 64 bit integer."),
                  CMessage("Source type 'integer' has size is %1, should be %2.") << size << 8u);
    if (pos == nullptr || remaining == nullptr || value == nullptr)
        _asn_build_header_check("uinteger64", nullptr, 0, 0);
    const uint64_t v = (static_cast<uint64_t>(value->high) << 32) | value->low;
    const bool top = (v >> 63) != 0;
    // Nine octets when the top bit is set, for the same reason as in the 32-bit encoder.
    const unsigned n = top ? 9 : minimalOctets(v, 8);
    uint8_t* p = nullptr;
    // These two tags are wrapped in an Opaque; with another tag the value goes out as a plain
    // item. A kCounter64 of 1 becomes 44 04 9F 76 01 01.
    if (tag == kCounter64 || tag == kUInteger64) {
        p = asn_build_header(pos, remaining, kOpaque, n + 3);
        _asn_build_header_check("uinteger64", p, *remaining, n + 3);
        *p++ = kSpecial;
        *p++ = tag;
        *p++ = static_cast<uint8_t>(n);
        *remaining -= 3;
    } else {
        p = asn_build_header(pos, remaining, tag, n);
        _asn_build_header_check("uinteger64", p, *remaining, n);
    }
    // Written on its own, because putBigEndian would have to shift by 64 for a ninth octet. The n
    // taken off remaining already includes it.
    if (top)
        *p++ = 0x00;
    *remaining -= n;
    return putBigEndian(p, v, top ? 8 : n);
}

uint8_t* CASN1::asn_build_signed_int64(uint8_t* pos, uint64_t* remaining, uint8_t tag,
                                       const WordPair* value, uint64_t size) {
    (void)tag;
    if (size != 8)
        QEL_THROW(CException, "CASN1::asn_build_signed_int64",
                  CMessage("Failed to encode ASN.1 signed 64 bit integer."),
                  CMessage("Source type 'integer' has size is %1, should be %2.") << size << 8u);
    if (pos == nullptr || remaining == nullptr || value == nullptr)
        _asn_build_header_check("integer64", nullptr, 0, 0);
    // Joins the halves into one two's-complement number, so that minimalOctets sees the sign in
    // bit 63.
    const uint64_t v = (static_cast<uint64_t>(value->high) << 32) | value->low;
    const unsigned n = minimalOctets(v, 8);
    // The tag argument plays no part: the value goes out as an Opaque with kInteger64 inside, the
    // form asn_parse_signed_int64 requires. -1 becomes 44 04 9F 7A 01 FF.
    uint8_t* p = asn_build_header(pos, remaining, kOpaque, n + 3);
    _asn_build_header_check("integer64", p, *remaining, n + 3);
    *p++ = kSpecial;
    *p++ = kInteger64;
    *p++ = static_cast<uint8_t>(n);
    *remaining -= n + 3;
    return putBigEndian(p, v, n);
}

uint8_t* CASN1::asn_build_float(uint8_t* pos, uint64_t* remaining, uint8_t tag, const float* value,
                                uint64_t size) {
    (void)tag;
    if (size != 4)
        QEL_THROW(CException, "CASN1::asn_build_float", CMessage("Failed to encode ASN.1 float."),
                  CMessage("Source type 'float' has size is %1, should be %2.") << size << 4u);
    if (pos == nullptr || remaining == nullptr || value == nullptr)
        _asn_build_header_check("float", nullptr, 0, 0);
    uint32_t bits = 0;
    // Takes the float's bits as a number, so that they can be written most significant octet first
    // on a host of either byte order.
    std::memcpy(&bits, value, sizeof bits);
    // The inner tag is fixed, whatever tag was passed. 1.0 has the bits 3F800000 and becomes 44 07
    // 9F 78 04 3F 80 00 00.
    uint8_t* p = asn_build_header(pos, remaining, kOpaque, 7);
    _asn_build_header_check("float", p, *remaining, 7);
    *p++ = kSpecial;
    *p++ = kFloat;
    *p++ = 4;
    *remaining -= 7;
    return putBigEndian(p, bits, 4);
}

uint8_t* CASN1::asn_build_double(uint8_t* pos, uint64_t* remaining, uint8_t tag,
                                 const double* value, uint64_t size) {
    (void)tag;
    if (size != 8)
        QEL_THROW(CException, "CASN1::asn_build_double", CMessage("Failed to encode ASN.1 double."),
                  CMessage("Source type 'double' has size is %1, should be %2.") << size << 8u);
    if (pos == nullptr || remaining == nullptr || value == nullptr)
        _asn_build_header_check("double", nullptr, 0, 0);
    uint64_t bits = 0;
    std::memcpy(&bits, value, sizeof bits);
    // 11 octets of content, so 13 with the Opaque's tag and length.
    uint8_t* p = asn_build_header(pos, remaining, kOpaque, 11);
    _asn_build_header_check("double", p, *remaining, 11);
    *p++ = kSpecial;
    *p++ = kDouble;
    *p++ = 8;
    *remaining -= 11;
    return putBigEndian(p, bits, 8);
}

uint8_t* CASN1::asn_build_string(uint8_t* pos, uint64_t* remaining, uint8_t tag,
                                 const uint8_t* octets, uint64_t count) {
    if (pos == nullptr || remaining == nullptr)
        _asn_build_header_check("string", nullptr, 0, 0);
    uint8_t* p = asn_build_header(pos, remaining, tag, count);
    _asn_build_header_check("string", p, *remaining, count);
    // A null source with a count yields that many zero octets, and with a count of 0 nothing is
    // touched. memmove allows the source to lie in the buffer being written.
    if (count != 0) {
        if (octets == nullptr)
            std::memset(p, 0, count);
        else
            std::memmove(p, octets, count);
    }
    *remaining -= count;
    return p + count;
}

uint8_t* CASN1::asn_build_bitstring(uint8_t* pos, uint64_t* remaining, uint8_t tag,
                                    const uint8_t* octets, uint64_t count) {
    _asn_bitstring_check("bitstring", count);
    // Unlike a string, a bit string without a source is refused and not filled with zeros.
    if (octets == nullptr)
        QEL_THROW(CException, "CASN1::asn_build_bitstring",
                  CMessage("Failed to encode ASN.1 bitstring."), CMessage("Invalid value."));
    if (pos == nullptr || remaining == nullptr)
        _asn_build_header_check("bitstring", nullptr, 0, 0);
    uint8_t* p = asn_build_header(pos, remaining, tag, count);
    _asn_build_header_check("bitstring", p, *remaining, count);
    std::memmove(p, octets, count);
    *remaining -= count;
    return p + count;
}

// A header with length 0 is the whole item, two octets in all.
uint8_t* CASN1::asn_build_null(uint8_t* pos, uint64_t* remaining, uint8_t tag) {
    return asn_build_header(pos, remaining, tag, 0);
}

uint8_t* CASN1::asn_build_objid(uint8_t* pos, uint64_t* remaining, uint8_t tag,
                                const uint32_t* objid, uint64_t count) {
    if (pos == nullptr || remaining == nullptr || (objid == nullptr && count != 0))
        _asn_build_header_check("object_id", nullptr, 0, 0);
    // The first two sub-identifiers share one leading value.
    uint64_t leading = 0;
    // The number of entries the encoded form stands for: an empty identifier is written as 0.0 and
    // a single entry as that entry followed by 0.
    uint64_t entries = count;
    if (count == 0) {
        entries = 2;
    } else if (objid[0] > 2) {
        QEL_THROW(CException, "CASN1::asn_build_objid",
                  CMessage("Failed to encode ASN.1 object id."),
                  CMessage("Invalid sub-identifier."));
    } else if (count == 1) {
        leading = 40ull * objid[0];
        entries = 2;
    } else {
        // Under 0 and 1 the second entry must stay below 40, or the split would be ambiguous: 1.40
        // would give 80, which decodes as 2.0.
        if (objid[0] < 2 && objid[1] >= 40)
            QEL_THROW(CException, "CASN1::asn_build_objid",
                      CMessage("Failed to encode ASN.1 object id."),
                      CMessage("Invalid sub-identifier."));
        // 1.3 becomes 43, the octet 2B. The sum is formed in 64 bits, so a large second entry
        // under 2 does not wrap.
        leading = 40ull * objid[0] + objid[1];
    }
    if (entries > kMaxObjid)
        QEL_THROW(CException, "CASN1::asn_build_objid",
                  CMessage("Failed to encode ASN.1 object id."),
                  CMessage("Source object id length %1 is greater than max length %2.")
                      << entries << kMaxObjid);
    // The content is measured before it is written, since the size of the header depends on it.
    // The sum starts at entry 2 because the leading value already covers the first two.
    uint64_t length = objidOctets(leading);
    for (uint64_t i = 2; i < count; ++i)
        length += objidOctets(objid[i]);
    uint8_t* p = asn_build_header(pos, remaining, tag, length);
    _asn_build_header_check("object_id", p, *remaining, length);
    p = putObjidValue(p, leading);
    for (uint64_t i = 2; i < count; ++i)
        p = putObjidValue(p, objid[i]);
    *remaining -= length;
    return p;
}

// ---- One variable binding ----

namespace {

// The raw value as T when its length is T's size; otherwise a zero stand-in, so that the
// primitive's size check reports the length. Null for a null source of the right length.
template <class T> const T* rawValue(const void* raw, uint64_t length, T& local) {
    local = T{};
    if (length != sizeof(T))
        return &local;
    if (raw == nullptr)
        return nullptr;
    // Copying removes the need for the caller's buffer to be aligned. The result points at local,
    // which must therefore outlive the encoder call.
    std::memcpy(&local, raw, sizeof(T));
    return &local;
}

} // namespace

uint8_t* CASN1::snmp_build_var_op(uint8_t* pos, const uint32_t* name, const uint64_t* nameLength,
                                  uint8_t tag, uint64_t rawLength, const void* raw,
                                  uint64_t* remaining) {
    // Called for its exception alone: it throws on either null pointer.
    if (pos == nullptr || remaining == nullptr)
        asn_build_sequence(pos, remaining, 0x30, 0);
    // A missing envelope is reported by null, while lack of space further on is thrown by the
    // encoder that meets it. Callers have to handle both.
    if (*remaining < 4)
        return nullptr;
    // Remembers where the sequence header belongs. Its four octets are reserved now, because the
    // length is not known until the name and value have been written.
    uint8_t* const envelope = pos;
    *remaining -= 4;
    uint8_t* p = pos + 4;
    if (nameLength == nullptr)
        _asn_build_header_check("object_id", nullptr, 0, 0);
    p = asn_build_objid(p, remaining, 0x06, name, *nameLength);
    const auto* octets = static_cast<const uint8_t*>(raw);
    switch (tag) {
    case 0x02: {
        int32_t v;
        p = asn_build_int(p, remaining, tag, rawValue(raw, rawLength, v), rawLength);
        break;
    }
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x47: {
        uint32_t v;
        // rawLength goes along as the size, so a source that is not four octets long is refused by
        // the encoder, which then sees the zero from rawValue.
        p = asn_build_unsigned_int(p, remaining, tag, rawValue(raw, rawLength, v), rawLength);
        break;
    }
    case 0x46:
    case 0x76:
    case 0x7B: {
        WordPair v;
        p = asn_build_unsigned_int64(p, remaining, tag, rawValue(raw, rawLength, v), rawLength);
        break;
    }
    case 0x04:
    case 0x40:
    case 0x44:
    case 0x45:
        // Octets of these types are copied as they are, each under its own tag, without a look at
        // their meaning.
        p = asn_build_string(p, remaining, tag, octets, rawLength);
        break;
    case 0x06: {
        // Sub-identifiers may lie unaligned in the caller's buffer.
        uint32_t ids[kMaxObjid];
        // Entries are 32 bits wide, while rawLength counts octets.
        const uint64_t count = rawLength / 4;
        // A longer identifier fails on its count before more than two entries are read.
        if (raw != nullptr)
            std::memcpy(ids, raw, (count < kMaxObjid ? count : kMaxObjid) * 4);
        // A null source stays null, so that the encoder can refuse it when entries are claimed.
        p = asn_build_objid(p, remaining, tag, raw == nullptr ? nullptr : ids, count);
        break;
    }
    case 0x05:
    case 0x80:
    case 0x81:
    case 0x82:
        // These tags carry no value, so raw and rawLength are ignored.
        p = asn_build_null(p, remaining, tag);
        break;
    case 0x03:
        p = asn_build_bitstring(p, remaining, tag, octets, rawLength);
        break;
    case 0x78: {
        float v;
        p = asn_build_float(p, remaining, tag, rawValue(raw, rawLength, v), rawLength);
        break;
    }
    case 0x79: {
        double v;
        p = asn_build_double(p, remaining, tag, rawValue(raw, rawLength, v), rawLength);
        break;
    }
    case 0x7A: {
        WordPair v;
        p = asn_build_signed_int64(p, remaining, tag, rawValue(raw, rawLength, v), rawLength);
        break;
    }
    default:
        QEL_THROW(CException, "CASN1::snmp_build_var_op",
                  CMessage("Failed to encode SNMP variable binding."),
                  CMessage("Unsupported type."));
    }
    // A counter of its own, because the four octets were already taken off remaining and would
    // otherwise be charged twice.
    uint64_t header = 4;
    // The length is all that follows the envelope. Name 1.3.6 with integer 5 gives 06 02 2B 06 02
    // 01 05, seven octets, so the envelope is 30 82 00 07.
    asn_build_sequence(envelope, &header, 0x30, static_cast<uint64_t>(p - (envelope + 4)));
    return p;
}

const uint8_t* CASN1::snmp_parse_var_op(const uint8_t* pos, uint32_t* name, uint64_t* nameLength,
                                        uint8_t* tag, uint64_t* valueLength, const uint8_t** value,
                                        uint64_t* remaining) {
    // Passing nulls to the header decoder is a short way to raise its invalid buffer exception.
    if (remaining == nullptr || tag == nullptr || valueLength == nullptr || value == nullptr)
        _asn_parse_header(nullptr, nullptr, nullptr);
    // This one variable narrows step by step: the octets available, then the sequence's content,
    // then what is left after the name, then the value's content.
    uint64_t length = *remaining;
    uint8_t found = 0;
    const uint8_t* p = _asn_parse_sequence(pos, &length, &found, 0x30);
    // The name's identifier is looked at before its content is read.
    if (length > 0 && *p != 0x06)
        QEL_THROW(CException, "CASN1::snmp_parse_var_op",
                  CMessage("Failed to decode SNMP variable binding."),
                  CMessage("Unsupported type."));
    // An empty sequence gets past the test above and fails here as malformed, since no octet is
    // left for the name.
    p = asn_parse_objid(p, &length, &found, name, nameLength);
    if (found != 0x06)
        QEL_THROW(CException, "CASN1::snmp_parse_var_op",
                  CMessage("Failed to decode SNMP variable binding."),
                  CMessage("Unsupported type."));
    *value = p;
    // value was set to the identifier octet of the value, so a decoder can parse the full item
    // from there, while valueLength counts the content alone. For a wrapped value the tag is the
    // inner one.
    const uint8_t* content = _asn_parse_header(p, &length, tag);
    *valueLength = length;
    const uint8_t* end = content + length;
    *remaining -= static_cast<uint64_t>(end - pos);
    return end;
}

uint8_t* CASN1::output(uint8_t* pos, uint64_t remaining, const CVarbind& varbind) {
    const CSnmpOid& oid = varbind.oid();
    const uint64_t depth = oid.size();
    // Points into the binding's own name, which must stay unchanged until the encoder returns.
    const uint32_t* name = &oid[0];
    const qel::CVariant& value = varbind.value();
    const int32_t code = varbind.type().code();
    uint8_t tag = static_cast<uint8_t>(code);
    // These locals stand outside the switch because raw points into one of them; declared inside a
    // case, they would be gone before snmp_build_var_op copies the octets.
    int32_t integer = 0;
    uint32_t unsignedInteger = 0;
    std::string octets;
    CSnmpOid identifier;
    qel::CIPAddress address(qel::CIPAddress::UNKNOWN);
    const void* raw = nullptr;
    uint64_t rawLength = 0;
    switch (code) {
    case 0x02:
        // Keeps the low 32 bits; the step through the unsigned type makes the narrowing explicit.
        integer = static_cast<int32_t>(static_cast<uint32_t>(value.integer()));
        raw = &integer;
        rawLength = 4;
        break;
    case 0x41:
    case 0x42:
    case 0x43:
        unsignedInteger = static_cast<uint32_t>(value.integer());
        raw = &unsignedInteger;
        rawLength = 4;
        break;
    case 0x47:
        unsignedInteger = static_cast<uint32_t>(value.uinteger());
        raw = &unsignedInteger;
        rawLength = 4;
        // Goes out under 0x42, so input will give such a binding back with that type.
        tag = 0x42;
        break;
    case 0x04:
        if (value.type().value() == CVariantType::STRING) {
            // Resolves the escape forms that input puts in, so the original octets are sent, not
            // their printable spelling.
            octets = process_control_chars(value.string());
            raw = octets.data();
            rawLength = octets.size();
        } else if (value.type().value() == CVariantType::HEXSTORE) {
            // The octets belong to value, which lives as long as the caller's binding, so no copy
            // is made.
            raw = value.raw_data();
            rawLength = value.raw_len();
        } else {
            QEL_THROW(CException, "CASN1::output",
                      CMessage("Cannot encode octet_string varbind from variant type '%1'.")
                          << value.type().string(),
                      CMessage("Data type must be 'string' or 'byte sequence'."));
        }
        break;
    case 0x06:
        identifier = CSnmpOid(value.string(), '.');
        raw = &identifier[0];
        // Given in octets, because snmp_build_var_op divides by four to get the number of entries.
        rawLength = identifier.size() * 4;
        break;
    case 0x40: {
        // The caller's binding stays as it is; a text is read for an address.
        qel::CVariant copy(value);
        if (copy.type().value() != CVariantType::IPADDRESS) {
            const std::string text = copy.string();
            // Asks the variant to work out the type from the text; if that does not give an
            // address, the binding is refused.
            copy = qel::CVariant(CVariantType(CVariantType::UNKNOWN), text);
            if (copy.type().value() != CVariantType::IPADDRESS)
                QEL_THROW(CException, "CASN1::output",
                          CMessage("Cannot encode variant type '%1' as an ip address.")
                              << copy.type().string(),
                          CMessage("Address type cannot be deduced from value '%1'.") << text);
        }
        address = copy.ipaddress(copy.subtype(), true);
        // An address of another family than IPv4 is sent as an octet string, so input will read it
        // back as text or octets and not as an address.
        tag = address.family() == qel::CIPAddress::IPV4 ? 0x40 : 0x04;
        raw = address.raw_addr();
        rawLength = address.addr_len();
        break;
    }
    default:
        QEL_THROW(CException, "CASN1::output", CMessage("Cannot encode varbind."),
                  CMessage("SNMP variable type '%1' is not supported.") << varbind.type().string());
    }
    // remaining is this method's own copy, so the caller learns the space used from the returned
    // position. Null comes back when fewer than four octets were offered.
    return snmp_build_var_op(pos, name, &depth, tag, rawLength, raw, &remaining);
}

const uint8_t* CASN1::input(const uint8_t* pos, uint64_t remaining, CVarbind& varbind) {
    CSnmpOid oid;
    // Goes in as the room in the name and comes back as the number of entries found.
    uint64_t count = CSnmpOid::maxDepth;
    uint8_t tag = 0;
    uint64_t valueLength = 0;
    const uint8_t* value = nullptr;
    const uint8_t* end =
        snmp_parse_var_op(pos, &oid[0], &count, &tag, &valueLength, &value, &remaining);
    // The decoder wrote straight into the entries, so the depth has to be set afterwards.
    oid.size(count);
    varbind.oid(oid);
    // Set before the switch, as the string case marks its type as printable or not, and the
    // message for an unsupported type names it.
    varbind.type(CASNType(tag));
    // The value's decoder reads no further than the end of the binding.
    uint64_t available = static_cast<uint64_t>(end - value);
    uint8_t found = 0;
    switch (tag) {
    case 0x02: {
        int32_t v = 0;
        // value points at the item's identifier, so the decoder reads tag and length once more and
        // checks them against available.
        asn_parse_int(value, &available, &found, &v, 4);
        varbind.value(qel::CVariant(static_cast<int64_t>(v)));
        break;
    }
    case 0x41:
    case 0x42: {
        uint32_t v = 0;
        asn_parse_unsigned_int(value, &available, &found, &v, 4);
        // A 64-bit signed number holds every 32-bit unsigned one, so 4294967295 does not turn
        // negative.
        varbind.value(qel::CVariant(static_cast<int64_t>(v)));
        break;
    }
    case 0x43:
    case 0x47: {
        uint32_t v = 0;
        asn_parse_unsigned_int(value, &available, &found, &v, 4);
        varbind.value(qel::CVariant(static_cast<uint64_t>(v)));
        break;
    }
    case 0x04: {
        // Limits a string to 1024 octets; for a longer one asn_parse_string throws.
        uint8_t buffer[1024];
        uint64_t length = sizeof buffer;
        asn_parse_string(value, &available, &found, buffer, &length);
        // Built with an explicit length, so zero octets inside the string are kept.
        const std::string text(reinterpret_cast<const char*>(buffer), length);
        if (qel_text::isPrintable(text)) {
            // Held in the escape form that output resolves, so that the octets come back
            // exactly and the binding's text stays on one line.
            varbind.type().printable(true);
            varbind.value(qel::CVariant(CVariantType(CVariantType::STRING),
                                        qel_text::escapeControlChars(text)));
        } else {
            varbind.type().printable(false);
            // Octets that are not printable are kept as a byte sequence, which output sends back
            // without any escape handling.
            varbind.value(qel::CVariant(qel::CHexStore(buffer, length, "-", 16)));
        }
        break;
    }
    case 0x06: {
        uint32_t ids[CSnmpOid::maxDepth];
        uint64_t entries = CSnmpOid::maxDepth;
        asn_parse_objid(value, &available, &found, ids, &entries);
        // Kept as dotted text, the form from which output builds the identifier again.
        varbind.value(
            qel::CVariant(CVariantType(CVariantType::STRING), CSnmpOid(ids, entries).string()));
        break;
    }
    case 0x40: {
        uint8_t buffer[100];
        uint64_t length = sizeof buffer;
        asn_parse_string(value, &available, &found, buffer, &length);
        qel::CIPAddress address(qel::CIPAddress::UNKNOWN);
        // The number of octets goes along with them; the address object starts out with an unknown
        // family.
        address.set(buffer, length);
        varbind.value(qel::CVariant(address));
        break;
    }
    default:
        // A tag without a case above, 0x05 for one, ends here. By then varbind has the new name
        // and type, but its value has not been replaced.
        QEL_THROW(CException, "CASN1::input", CMessage("Cannot decode varbind."),
                  CMessage("ASN variable type '%1' is not supported.") << varbind.type().string());
    }
    return end;
}

} // namespace qel
