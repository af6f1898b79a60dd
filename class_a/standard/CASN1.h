// class_a/standard/CASN1.h
#pragma once
#include <cstdint>

namespace qel {

class CVarbind;

/// The subset of ASN.1 BER that SNMP variable bindings use: definite-length items with
/// one-octet identifiers, integers, strings, object identifiers, NULL, bit strings and the
/// Opaque-wrapped float, double and 64-bit integers, plus one binding's SEQUENCE.
///
/// Decoders take the position of an item and the octets that may be read from there
/// (`remaining`, reduced by what they consume); they never read past that count. Encoders take
/// the room left (`remaining`, reduced by what they write). Every failure throws a CException
/// whose object is this codec; none is reported by the result.
class CASN1 {
public:
    /// A 64-bit integer as two 32-bit words, the most significant first.
    struct WordPair {
        uint32_t high;
        uint32_t low;
    };

    CASN1() = default;
    virtual ~CASN1();

    // Shared checks; kind names what is read or written.
    /// The item starting at `start`, with header up to `after` and `length` content octets,
    /// lies within `remaining` octets.
    void _asn_parse_length_check(const char* kind, const uint8_t* after, const uint8_t* start,
                                 uint32_t length, uint64_t remaining);
    void _asn_build_header_check(const char* kind, const uint8_t* after, uint64_t remaining,
                                 uint64_t length);
    void _asn_realloc_header_check(const char* kind, uint8_t** buffer, uint64_t* bufferLength,
                                   uint64_t length);
    void _asn_bitstring_check(const char* kind, uint64_t length);

    // Lengths and headers.
    /// Reads a definite length of at most four octets from the `available` octets at pos.
    const uint8_t* asn_parse_length(const uint8_t* pos, uint32_t* length, uint64_t available);
    /// The shortest of the forms 0xLL, 0x81 0xLL, 0x82 0xHH 0xLL; longer lengths fail.
    uint8_t* asn_build_length(uint8_t* pos, uint64_t* remaining, uint64_t length);
    /// Identifier and length; an Opaque holding a special type is unwrapped to its inner tag.
    /// In: the octets available; out: the content length. Returns the content position.
    const uint8_t* _asn_parse_header(const uint8_t* pos, uint64_t* remaining, uint8_t* tag);
    const uint8_t* _asn_parse_sequence(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                       uint8_t expected);
    uint8_t* asn_build_header(uint8_t* pos, uint64_t* remaining, uint8_t tag, uint64_t length);
    /// Always four octets: the identifier, 0x82 and two length octets.
    uint8_t* asn_build_sequence(uint8_t* pos, uint64_t* remaining, uint8_t tag, uint64_t length);
    /// The whole length of the SEQUENCE at pos; it may exceed the octets available.
    uint64_t asn_check_packet(const uint8_t* pos, uint64_t available);

    // Decoders: the position after the item; the identifier found goes to tag.
    const uint8_t* asn_parse_int(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                 int32_t* value, uint64_t size);
    const uint8_t* asn_parse_unsigned_int(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                          uint32_t* value, uint64_t size);
    const uint8_t* asn_parse_unsigned_int64(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                            WordPair* value, uint64_t size);
    const uint8_t* asn_parse_signed_int64(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                          WordPair* value, uint64_t size);
    const uint8_t* asn_parse_float(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                   float* value, uint64_t size);
    const uint8_t* asn_parse_double(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                    double* value, uint64_t size);
    /// Capacity in: the buffer's size; out: the content length. A zero octet follows the
    /// content when there is room for it.
    const uint8_t* asn_parse_string(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                    uint8_t* buffer, uint64_t* capacity);
    const uint8_t* asn_parse_bitstring(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                       uint8_t* buffer, uint64_t* capacity);
    const uint8_t* asn_parse_null(const uint8_t* pos, uint64_t* remaining, uint8_t* tag);
    /// Capacity in: the array's entries; out: the entries filled.
    const uint8_t* asn_parse_objid(const uint8_t* pos, uint64_t* remaining, uint8_t* tag,
                                   uint32_t* objid, uint64_t* capacity);

    // Encoders: the position after what they wrote.
    uint8_t* asn_build_int(uint8_t* pos, uint64_t* remaining, uint8_t tag, const int32_t* value,
                           uint64_t size);
    uint8_t* asn_build_unsigned_int(uint8_t* pos, uint64_t* remaining, uint8_t tag,
                                    const uint32_t* value, uint64_t size);
    /// Tags 0x76 and 0x7B are written inside an Opaque.
    uint8_t* asn_build_unsigned_int64(uint8_t* pos, uint64_t* remaining, uint8_t tag,
                                      const WordPair* value, uint64_t size);
    /// Always inside an Opaque as 0x9F 0x7A; the tag given is not used.
    uint8_t* asn_build_signed_int64(uint8_t* pos, uint64_t* remaining, uint8_t tag,
                                    const WordPair* value, uint64_t size);
    uint8_t* asn_build_float(uint8_t* pos, uint64_t* remaining, uint8_t tag, const float* value,
                             uint64_t size);
    uint8_t* asn_build_double(uint8_t* pos, uint64_t* remaining, uint8_t tag, const double* value,
                              uint64_t size);
    /// A null source writes count zero octets.
    uint8_t* asn_build_string(uint8_t* pos, uint64_t* remaining, uint8_t tag, const uint8_t* octets,
                              uint64_t count);
    /// The octets are the whole content, the unused-bits octet included.
    uint8_t* asn_build_bitstring(uint8_t* pos, uint64_t* remaining, uint8_t tag,
                                 const uint8_t* octets, uint64_t count);
    uint8_t* asn_build_null(uint8_t* pos, uint64_t* remaining, uint8_t tag);
    uint8_t* asn_build_objid(uint8_t* pos, uint64_t* remaining, uint8_t tag, const uint32_t* objid,
                             uint64_t count);

    // One variable binding.
    /// Writes the SEQUENCE of the name and the value with the tag's primitive; the raw value
    /// is what that primitive takes (sub-identifiers for 0x06, their count being rawLength / 4).
    /// Null, writing nothing, when fewer than four octets of room remain.
    uint8_t* snmp_build_var_op(uint8_t* pos, const uint32_t* name, const uint64_t* nameLength,
                               uint8_t tag, uint64_t rawLength, const void* raw,
                               uint64_t* remaining);
    /// Reads the SEQUENCE and the name and locates the value: its first octet goes to value,
    /// its (inner) tag and content length to tag and valueLength. Returns the position after
    /// the value.
    const uint8_t* snmp_parse_var_op(const uint8_t* pos, uint32_t* name, uint64_t* nameLength,
                                     uint8_t* tag, uint64_t* valueLength, const uint8_t** value,
                                     uint64_t* remaining);
    /// Encodes the binding by its SNMP type; null when there is no room for the envelope.
    uint8_t* output(uint8_t* pos, uint64_t remaining, const CVarbind& varbind);
    /// Decodes one binding into varbind; returns the position after it.
    const uint8_t* input(const uint8_t* pos, uint64_t remaining, CVarbind& varbind);

private:
    [[noreturn]] void _malformed(const char* kind);
    const uint8_t* _parseLengthWithin(const char* kind, const uint8_t* lengthPos,
                                      const uint8_t* end, uint32_t* length);
    const uint8_t* _parseItem(const char* kind, const uint8_t* pos, uint64_t available,
                              uint8_t* tag, uint32_t* length);
};

} // namespace qel
