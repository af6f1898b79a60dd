// class_a/standard/tests/CASN1Test.cpp
#include "class_a/standard/CASN1.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/OctetsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace qel;

using namespace qel::test;

namespace {


// A failure expected by its texts; an empty message means success.
struct Failure {
    // The codec's two failure texts, in the order expectFailure takes them: first what was being
    // done, then why it stopped.
    std::string message;
    std::string reason;
    bool expected() const { return !message.empty(); }
};
// Both texts are empty, so expected() is false and the table loops take their success branch.
const Failure kOk{};
// Builds the text pair used for items that run past their octets. The kind is pasted into the
// message, so kMalformed("header") gives "Failed to decode ASN.1 object of type 'header'." with
// the reason "Malformed buffer.".
Failure kMalformed(const char* kind) {
    return {std::string("Failed to decode ASN.1 object of type '") + kind + "'.",
            "Malformed buffer."};
}

// The octets' address; never null, also for no octets.
const uint8_t* at(const Bytes& octets) {
    // data() of an empty vector may be null, and the codec answers null with "Invalid buffer."
    // instead of the "Malformed buffer." that the empty rows expect. Being static, the octet keeps
    // one address, so two calls for the same empty octets can still be subtracted from each other.
    static const uint8_t none = 0;
    return octets.empty() ? &none : octets.data();
}

// Runs an encoder on a buffer of `room` octets (filled with 0xEE) and returns what it wrote;
// checks that the room left is what was not written.
Bytes build(uint64_t room, const std::function<uint8_t*(CASN1&, uint8_t*, uint64_t*)>& encoder) {
    Bytes buffer(room, 0xEE);
    CASN1 codec;
    // Goes in as the room and comes back as the room that is left, which is how the encoders
    // report their use of the buffer.
    uint64_t left = room;
    uint8_t* end = encoder(codec, buffer.data(), &left);
    // The encoder returns the position just after its last octet. With a room of 8 and the output
    // 04 82 01 2C, written is 4 and left must be 4 as well.
    const auto written = static_cast<uint64_t>(end - buffer.data());
    EXPECT_EQ(left, room - written);
    // Cuts off the 0xEE filler so that callers compare just the encoded octets.
    buffer.resize(written);
    return buffer;
}

// ---------------------------------------------------------------- lengths and headers

struct LengthCase {
    // The octets of a length field alone, without an identifier before it or content after it.
    Bytes octets;
    uint32_t length;
    // How far the returned pointer must have moved: 1 for the short form, 1 + n for the long form
    // with n length octets. Failing rows leave it 0 and it is not compared.
    uint64_t consumed;
    const char* reason; // null: success
};

// A first octet below 0x80 is the length itself; 0x80 + n announces n octets, most significant
// first, so 82 01 00 is 1 * 256 + 0 = 256. Longer forms than needed are accepted (81 05 is 5). 84
// 7F FF FF FF is the largest length taken, because the next one, with the top bit set, counts as
// negative. 0xFF announces 127 octets and is refused for that count, although none of them follow.
const LengthCase kParsedLengths[] = {
    {{0x00}, 0, 1, nullptr},
    {{0x7F}, 127, 1, nullptr},
    {{0x81, 0x05}, 5, 2, nullptr},
    {{0x81, 0x80}, 128, 2, nullptr},
    {{0x82, 0x01, 0x00}, 256, 3, nullptr},
    {{0x83, 0x01, 0x00, 0x00}, 65536, 4, nullptr},
    {{0x84, 0x00, 0x00, 0x00, 0x05}, 5, 5, nullptr},
    {{0x84, 0x7F, 0xFF, 0xFF, 0xFF}, 0x7FFFFFFF, 5, nullptr},
    {{0x80}, 0, 0, "Indefinite length is not supported."},
    {{0x85, 0, 0, 0, 0, 5}, 0, 0, "Data length larger than 4 is not supported."},
    {{0xFF}, 0, 0, "Data length larger than 4 is not supported."},
    {{0x84, 0x80, 0x00, 0x00, 0x00}, 0, 0, "Data length is negative."},
    {{0x82, 0x01}, 0, 0, "Malformed buffer."},
    {{0x84, 0, 0, 0}, 0, 0, "Malformed buffer."},
    {{}, 0, 0, "Malformed buffer."},
};

// Each row runs with its own codec. Success rows check both the value and the pointer, since a
// right length with a wrong end would make a caller read content from the wrong place.
TEST(CASN1Length, DecodesDefiniteLengthsWithinTheOctetsGiven) {
    for (const auto& c : kParsedLengths) {
        const Bytes octets = c.octets; // exactly sized: reading beyond is caught
        // A value that no row expects, so a decoder that returns without storing a length is
        // noticed.
        uint32_t length = 0xDEAD;
        CASN1 codec;
        if (c.reason == nullptr) {
            const uint8_t* end = codec.asn_parse_length(at(octets), &length, octets.size());
            EXPECT_EQ(length, c.length) << hex(c.octets);
            EXPECT_EQ(end - at(octets), static_cast<int64_t>(c.consumed)) << hex(c.octets);
        } else {
            // A refused length must say why: the message is the same for the failing rows and the
            // reason tells them apart.
            expectFailure([&] { codec.asn_parse_length(at(octets), &length, octets.size()); },
                          "Failed to decode ASN.1 object length.", c.reason);
        }
    }
}

TEST(CASN1Length, NullArgumentsAreAnInvalidBuffer) {
    CASN1 codec;
    uint32_t length = 0;
    // A valid short-form length, so in the second call the null target is the one thing that can
    // be refused.
    const uint8_t octet = 5;
    expectFailure([&] { codec.asn_parse_length(nullptr, &length, 1); },
                  "Failed to decode ASN.1 object length.", "Invalid buffer.");
    expectFailure([&] { codec.asn_parse_length(&octet, nullptr, 1); },
                  "Failed to decode ASN.1 object length.", "Invalid buffer.");
}

// A length and its expected octets. The number of octets also serves as the exact room the encoder
// needs.
struct BuiltLengthCase {
    uint64_t length;
    Bytes octets;
};

// The values sit on both sides of each change of form: 127 still fits one octet, 128 needs 81 80,
// 255 is the last with one length octet, 256 takes two, and 65535 is the last length the encoder
// accepts.
const BuiltLengthCase kBuiltLengths[] = {
    {0, {0x00}},
    {127, {0x7F}},
    {128, {0x81, 0x80}},
    {255, {0x81, 0xFF}},
    {256, {0x82, 0x01, 0x00}},
    {65535, {0x82, 0xFF, 0xFF}},
};

// The encoder must choose the shortest form by itself, unlike the decoder, which also takes longer
// ones.
TEST(CASN1Length, EncodesTheShortestFormAndNeedsItsRoom) {
    for (const auto& c : kBuiltLengths) {
        EXPECT_EQ(
            hex(build(8, [&](CASN1& a, uint8_t* p,
                             uint64_t* left) { return a.asn_build_length(p, left, c.length); })),
            hex(c.octets))
            << c.length;
        Bytes small(8);
        // One octet less than the encoding needs: 0 for length 127, 2 for length 256. The buffer
        // really holds 8 octets, so the refusal must come from this count.
        uint64_t left = c.octets.size() - 1;
        expectFailure([&] { CASN1().asn_build_length(small.data(), &left, c.length); },
                      "Failed to encode ASN.1 header length.", "Invalid length.");
    }
}

// Three encoders that carry a length must refuse one above 65535. Keeping just its low 16 bits
// would give a header that is well formed but describes other content.
TEST(CASN1Length, LengthsBeyondTwoOctetsAreRefusedNotCut) {
    Bytes buffer(16, 0xEE);
    // 0x10000 is the first length that needs three octets. Cut to 16 bits, 0x10005 would become 5;
    // cut to 32 bits, 2^40 would become 0.
    for (uint64_t length : {uint64_t(0x10000), uint64_t(0x10005), uint64_t(1) << 40}) {
        uint64_t left = buffer.size();
        expectFailure([&] { CASN1().asn_build_length(buffer.data(), &left, length); },
                      "Failed to encode ASN.1 header length.", "Invalid length.");
        // The room is set afresh before each call, so that what an earlier call did to it cannot
        // be the cause of this failure.
        left = buffer.size();
        expectFailure([&] { CASN1().asn_build_sequence(buffer.data(), &left, 0x30, length); },
                      "Failed to encode ASN.1 sequence header.", "Invalid length.");
        left = buffer.size();
        // 65536 octets are the shortest content that must be refused. The target is 16 octets
        // larger than that, so a lack of room cannot be the reason, and the message is the one of
        // the length encoder that the string encoder relies on.
        std::vector<uint8_t> big(0x10000);
        Bytes room(0x10010);
        left = room.size();
        expectFailure(
            [&] { CASN1().asn_build_string(room.data(), &left, 0x04, big.data(), big.size()); },
            "Failed to encode ASN.1 header length.", "Invalid length.");
    }
}

// 300 is 0x012C and gets the shortest form, 82 01 2C. The sequence header spends two length octets
// even on 5 (82 00 05), so it is four octets long where the general header would take two.
TEST(CASN1Header, BuildsHeadersAndTheFixedSequenceHeader) {
    EXPECT_EQ(hex(build(8, [](CASN1& a, uint8_t* p,
                              uint64_t* left) { return a.asn_build_header(p, left, 0x04, 300); })),
              "04 82 01 2C ");
    EXPECT_EQ(hex(build(8, [](CASN1& a, uint8_t* p,
                              uint64_t* left) { return a.asn_build_sequence(p, left, 0x30, 5); })),
              "30 82 00 05 ");
    Bytes buffer(3);
    // Without room for the identifier the header encoder itself fails; with room for one octet,
    // the length encoder behind it does, and the message changes accordingly.
    uint64_t left = 0;
    expectFailure([&] { CASN1().asn_build_header(buffer.data(), &left, 0x04, 1); },
                  "Failed to encode ASN.1 header.", "Invalid length.");
    left = 1; // room for the identifier only
    expectFailure([&] { CASN1().asn_build_header(buffer.data(), &left, 0x04, 1); },
                  "Failed to encode ASN.1 header length.", "Invalid length.");
    // One octet less than the fixed sequence header takes. The shortest form of length 1 would
    // have fitted, so this also shows that the encoder does not fall back to it.
    left = 3;
    expectFailure([&] { CASN1().asn_build_sequence(buffer.data(), &left, 0x30, 1); },
                  "Failed to encode ASN.1 sequence header.", "Invalid length.");
}

// What the header decoder must report for the octets: the identifier, where the content starts and
// how long it is. In failing rows these three stay 0 and are not compared.
struct HeaderCase {
    Bytes octets;
    uint8_t tag;
    uint64_t contentOffset;
    uint64_t contentLength;
    Failure failure;
};

// In 44 07 9F 78 04 the Opaque header is followed by 9F, an inner tag and an inner length, so the
// content starts at offset 5 and the tag is 0x78. An inner length of 81 02 moves it to offset 6.
// 9F 77 is not a special type and stays an Opaque, as does one too short to hold a tag after 9F.
// Identifiers with the low five bits set, 1F and 3F, are refused. In the last group the outer or
// inner length ends before the inner item does.
const HeaderCase kHeaders[] = {
    {{0x02, 0x01, 0x05}, 0x02, 2, 1, kOk},
    {{0x04, 0x81, 0x02, 0x61, 0x62}, 0x04, 3, 2, kOk},
    {{0x30, 0x00}, 0x30, 2, 0, kOk},
    // Opaque special types are unwrapped to their inner tag.
    {{0x44, 0x07, 0x9F, 0x78, 0x04, 0x3F, 0x80, 0x00, 0x00}, 0x78, 5, 4, kOk},
    {{0x44, 0x06, 0x9F, 0x7B, 0x81, 0x02, 0x01, 0x02}, 0x7B, 6, 2, kOk},
    {{0x44, 0x05, 0x9F, 0x77, 0x01, 0x02, 0x03}, 0x44, 2, 5, kOk},
    {{0x44, 0x02, 0x01, 0x02}, 0x44, 2, 2, kOk},
    {{0x44, 0x01, 0x9F}, 0x44, 2, 1, kOk},
    {{0x1F, 0x01, 0x00},
     0,
     0,
     0,
     {"Failed to decode ASN.1 object id and length.", "ASN extension octets are not supported."}},
    {{0x3F, 0x00},
     0,
     0,
     0,
     {"Failed to decode ASN.1 object id and length.", "ASN extension octets are not supported."}},
    {{0x04, 0x80},
     0,
     0,
     0,
     {"Failed to decode ASN.1 object length.", "Indefinite length is not supported."}},
    {{0x04, 0x05, 0x61}, 0, 0, 0, kMalformed("header")},
    {{0x04}, 0, 0, 0, kMalformed("header")},
    {{}, 0, 0, 0, kMalformed("header")},
    {{0x04, 0x82, 0x00}, 0, 0, 0, kMalformed("header")},
    // The inner item must lie within the Opaque.
    {{0x44, 0x02, 0x9F, 0x78, 0x04, 0x3F, 0x80, 0x00, 0x00}, 0, 0, 0, kMalformed("opaque header")},
    {{0x44, 0x04, 0x9F, 0x78, 0x04, 0x3F}, 0, 0, 0, kMalformed("opaque header")},
    {{0x44, 0x03, 0x9F, 0x78, 0x82}, 0, 0, 0, kMalformed("opaque header")},
};

// Runs the header decoder alone, which the typed decoders' rows also exercise with their own
// content checks on top.
TEST(CASN1Header, ReadsIdentifierAndLengthAndUnwrapsSpecialTypes) {
    for (const auto& c : kHeaders) {
        const Bytes octets = c.octets;
        // Goes in as the octets available and comes back as the length of the content. The typed
        // decoders use the same argument differently: there it comes back as the octets after the
        // item.
        uint64_t remaining = octets.size();
        uint8_t tag = 0;
        CASN1 codec;
        if (c.failure.expected()) {
            // The table has a row without octets, so the address must come from at(). The success
            // path below can use data() because its rows are not empty.
            expectFailure([&] { codec._asn_parse_header(at(octets), &remaining, &tag); },
                          c.failure.message, c.failure.reason);
            continue;
        }
        const uint8_t* content = codec._asn_parse_header(octets.data(), &remaining, &tag);
        EXPECT_EQ(tag, c.tag) << hex(c.octets);
        // The offset is what proves the unwrapping: 2 means the pointer stands after the outer
        // header, 5 or 6 that it stands after the inner one.
        EXPECT_EQ(content - octets.data(), static_cast<int64_t>(c.contentOffset)) << hex(c.octets);
        EXPECT_EQ(remaining, c.contentLength) << hex(c.octets);
    }
}

TEST(CASN1Header, SequenceDemandsItsIdentifier) {
    // A complete header for empty content, so the identifier, 0x31 where 0x30 is demanded, is its
    // one mismatch.
    const Bytes octets = {0x31, 0x00};
    uint64_t remaining = 2;
    uint8_t tag = 0;
    expectFailure([&] { CASN1()._asn_parse_sequence(octets.data(), &remaining, &tag, 0x30); },
                  "Failed to decode ASN.1 header.", "Unexpected type.");
    // Each of the three pointers is null in turn while the other two are valid, and each gives the
    // same failure.
    expectFailure([&] { CASN1()._asn_parse_header(nullptr, &remaining, &tag); },
                  "Failed to decode ASN.1 object id and length.", "Invalid buffer.");
    expectFailure([&] { CASN1()._asn_parse_header(octets.data(), nullptr, &tag); },
                  "Failed to decode ASN.1 object id and length.", "Invalid buffer.");
    expectFailure([&] { CASN1()._asn_parse_header(octets.data(), &remaining, nullptr); },
                  "Failed to decode ASN.1 object id and length.", "Invalid buffer.");
}

// Input for the packet check: the octets, how many of them are said to be available, and the whole
// length expected, header included.
struct PacketCase {
    Bytes octets;
    uint64_t available;
    uint64_t total;
    const char* reason;
};

// The total is header plus content: 30 05 gives 2 + 5 = 7, 30 82 01 00 gives 4 + 256 = 260, and 30
// 81 80 gives 3 + 128 = 131. The content need not have arrived, so a receiver can learn from the
// first octets how many to wait for. A header that is itself cut is an invalid length, not a short
// total.
const PacketCase kPackets[] = {
    {{0x30, 0x05}, 2, 7, nullptr},
    {{0x30, 0x82, 0x01, 0x00}, 4, 260, nullptr},
    {{0x30, 0x81, 0x80}, 3, 131, nullptr},
    {{0x30, 0x82}, 2, 0, "Invalid length."},
    {{0x30, 0x82, 0x01}, 3, 0, "Invalid length."},
    {{0x30}, 1, 0, "Invalid length."},
    {{0x31, 0x05}, 2, 0, "Wrong type."},
};

TEST(CASN1Packet, TellsTheLengthOfTheSequence) {
    for (const auto& c : kPackets) {
        const Bytes octets = c.octets;
        if (c.reason == nullptr)
            EXPECT_EQ(CASN1().asn_check_packet(octets.data(), c.available), c.total)
                << hex(c.octets);
        else
            expectFailure([&] { CASN1().asn_check_packet(octets.data(), c.available); },
                          "Failed to parse ASN buffer.", c.reason);
    }
    // Stands apart from the table because the failure comes from the length decoder and therefore
    // carries another message.
    const Bytes indefinite = {0x30, 0x80};
    expectFailure([&] { CASN1().asn_check_packet(indefinite.data(), 2); },
                  "Failed to decode ASN.1 object length.", "Indefinite length is not supported.");
}

// ---------------------------------------------------------------- integers

struct IntBuildCase {
    int32_t value;
    const char* octets;
};

// The top bit of the first octet is the sign. 128 is 0x80 and needs a leading 00 to stay positive,
// while -128 is the single octet 80. -129 no longer fits one octet and becomes FF 7F. Leading
// octets that merely repeat the sign are dropped, so -1 is FF and not FF FF FF FF.
const IntBuildCase kInts[] = {
    {0, "02 01 00 "},
    {127, "02 01 7F "},
    {128, "02 02 00 80 "},
    {-128, "02 01 80 "},
    {-129, "02 02 FF 7F "},
    {-1, "02 01 FF "},
    {256, "02 02 01 00 "},
    {0x7FFFFFFF, "02 04 7F FF FF FF "},
    {INT32_MIN, "02 04 80 00 00 00 "},
};

TEST(CASN1Integer, SignedValuesUseTheMinimalTwosComplementForm) {
    for (const auto& c : kInts)
        EXPECT_EQ(hex(build(16,
                            [&](CASN1& a, uint8_t* p, uint64_t* left) {
                                // The last argument is the size of the source variable, which must
                                // be 4. It does not say how many content octets to write; the
                                // value decides that.
                                return a.asn_build_int(p, left, 0x02, &c.value, 4);
                            })),
                  c.octets)
            << c.value;
}

struct UIntBuildCase {
    uint32_t value;
    const char* octets;
};

// A set top bit would read as a minus sign, so such values get a leading 00. 0x80000000 and
// 0xFFFFFFFF therefore take five content octets, one more than the variable has, while 0x7FFFFFFF
// fits in four.
const UIntBuildCase kUInts[] = {
    {0, "41 01 00 "},
    {127, "41 01 7F "},
    {128, "41 02 00 80 "},
    {0x80000000u, "41 05 00 80 00 00 00 "},
    {0xFFFFFFFFu, "41 05 00 FF FF FF FF "},
    {0x7FFFFFFF, "41 04 7F FF FF FF "},
};

TEST(CASN1Integer, UnsignedValuesWithTheTopBitTakeALeadingZero) {
    for (const auto& c : kUInts)
        EXPECT_EQ(hex(build(16,
                            [&](CASN1& a, uint8_t* p, uint64_t* left) {
                                return a.asn_build_unsigned_int(p, left, 0x41, &c.value, 4);
                            })),
                  c.octets)
            << c.value;
}

// Serves the signed and the unsigned table. The value is 64 bits wide so that one field can hold
// both -1 and 4294967295.
struct IntParseCase {
    Bytes octets;
    int64_t value;
    Failure failure;
};

// Content is extended by its sign: FF is -1, but 00 80 is 128. Empty content reads as 0, and a
// length in the long form is fine. Five content octets are refused by their count although the
// value there is just 1. In the last two rows the octets end before the item does.
const IntParseCase kParsedInts[] = {
    {{0x02, 0x01, 0xFF}, -1, kOk},
    {{0x02, 0x01, 0x7F}, 127, kOk},
    {{0x02, 0x02, 0x00, 0x80}, 128, kOk},
    {{0x02, 0x00}, 0, kOk},
    {{0x02, 0x04, 0x80, 0x00, 0x00, 0x00}, INT32_MIN, kOk},
    {{0x02, 0x84, 0x00, 0x00, 0x00, 0x01, 0x2A}, 42, kOk},
    {{0x41, 0x01, 0x05}, 5, kOk}, // the tag is not checked
    {{0x02, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01},
     0,
     {"Failed to decode ASN.1 signed integer.",
      "ASN.1 integer length 5 is greater than target integer length 4."}},
    {{0x02, 0x02, 0x01}, 0, kMalformed("integer")},
    {{0x02}, 0, kMalformed("integer")},
};

TEST(CASN1Integer, SignedDecoding) {
    for (const auto& c : kParsedInts) {
        const Bytes octets = c.octets;
        uint64_t remaining = octets.size();
        uint8_t tag = 0;
        int32_t value = 0;
        CASN1 codec;
        if (c.failure.expected()) {
            expectFailure([&] { codec.asn_parse_int(octets.data(), &remaining, &tag, &value, 4); },
                          c.failure.message, c.failure.reason);
            continue;
        }
        const uint8_t* end = codec.asn_parse_int(octets.data(), &remaining, &tag, &value, 4);
        EXPECT_EQ(value, c.value) << hex(c.octets);
        // The identifier is handed back as found, so a caller that cares about the type must
        // compare it itself.
        EXPECT_EQ(tag, c.octets[0]);
        // The decoder returns the position after the item and leaves 0 remaining, which lets calls
        // be chained through a list of items.
        EXPECT_EQ(end, octets.data() + octets.size());
        EXPECT_EQ(remaining, 0u);
    }
}

// Five content octets are allowed if the first is 00, which is how the encoder writes values with
// the top bit set. With 01 in front the value would need 33 bits, and six octets are refused even
// when they start with zeros. A single FF is extended by its sign to FF FF FF FF, hence
// 4294967295.
const IntParseCase kParsedUInts[] = {
    {{0x42, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 4294967295, kOk},
    {{0x42, 0x01, 0xFF}, 4294967295, kOk}, // a negative content keeps its bit pattern
    {{0x42, 0x04, 0x80, 0x00, 0x00, 0x00}, 0x80000000, kOk},
    {{0x42, 0x00}, 0, kOk},
    {{0x42, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00},
     0,
     {"Failed to decode ASN.1 unsigned integer.",
      "ASN.1 integer length 5 is greater than target integer length 4."}},
    {{0x42, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
     0,
     {"Failed to decode ASN.1 unsigned integer.",
      "ASN.1 integer length 6 is greater than target integer length 4."}},
    {{0x42, 0x03, 0x01, 0x02}, 0, kMalformed("uinteger")},
};

TEST(CASN1Integer, UnsignedDecoding) {
    for (const auto& c : kParsedUInts) {
        const Bytes octets = c.octets;
        uint64_t remaining = octets.size();
        uint8_t tag = 0;
        uint32_t value = 0;
        CASN1 codec;
        if (c.failure.expected()) {
            expectFailure(
                [&] { codec.asn_parse_unsigned_int(octets.data(), &remaining, &tag, &value, 4); },
                c.failure.message, c.failure.reason);
            continue;
        }
        codec.asn_parse_unsigned_int(octets.data(), &remaining, &tag, &value, 4);
        // Narrows the 64-bit table value to the width of the target; the rows' values fit 32 bits,
        // so nothing is lost.
        EXPECT_EQ(value, static_cast<uint32_t>(c.value)) << hex(c.octets);
        EXPECT_EQ(remaining, 0u);
    }
}

// The size argument guards against a variable of the wrong width behind the untyped pointer. A
// wrong size must be refused before the buffer, the count or the variable is touched.
TEST(CASN1Integer, SizesAreCheckedBeforeAnythingIsReadOrWritten) {
    CASN1 codec;
    Bytes buffer(16, 0xEE);
    uint64_t left = buffer.size();
    uint8_t tag = 0;
    int32_t i = 0;
    uint32_t u = 0;
    CASN1::WordPair pair{0, 0};
    float f = 0;
    double d = 0;
    // One call with the texts it must fail with. The calls capture the locals by reference, so the
    // encoder rows share one buffer and one count.
    struct SizeCase {
        std::function<void()> call;
        const char* message;
        const char* reason;
    };
    // The decoder rows pass null for each pointer and still expect the size text, which shows that
    // the size is looked at before the pointers.
    const SizeCase cases[] = {
        {[&] { codec.asn_build_int(buffer.data(), &left, 2, &i, 8); },
         "Failed to encode ASN.1 signed integer.",
         "Source type 'integer' has size is 8, should be 4."},
        {[&] { codec.asn_build_unsigned_int(buffer.data(), &left, 0x41, &u, 2); },
         "Failed to encode ASN.1 unsigned integer.",
         "Source type 'integer' has size is 2, should be 4."},
        {[&] { codec.asn_build_unsigned_int64(buffer.data(), &left, 0x46, &pair, 4); },
         "Failed to encode ASN.1 unsigned 64 bit integer.",
         "Source type 'integer' has size is 4, should be 8."},
        {[&] { codec.asn_build_signed_int64(buffer.data(), &left, 0x7A, &pair, 4); },
         "Failed to encode ASN.1 signed 64 bit integer.",
         "Source type 'integer' has size is 4, should be 8."},
        {[&] { codec.asn_build_float(buffer.data(), &left, 0x78, &f, 8); },
         "Failed to encode ASN.1 float.", "Source type 'float' has size is 8, should be 4."},
        {[&] { codec.asn_build_double(buffer.data(), &left, 0x79, &d, 4); },
         "Failed to encode ASN.1 double.", "Source type 'double' has size is 4, should be 8."},
        {[&] { codec.asn_parse_int(nullptr, nullptr, nullptr, nullptr, 8); },
         "Failed to decode ASN.1 signed integer.",
         "Target type 'integer' has size is 8, should be 4."},
        {[&] { codec.asn_parse_unsigned_int(nullptr, nullptr, nullptr, nullptr, 0); },
         "Failed to decode ASN.1 unsigned integer.",
         "Target type 'integer' has size is 0, should be 4."},
        {[&] { codec.asn_parse_unsigned_int64(nullptr, nullptr, nullptr, nullptr, 4); },
         "Failed to decode ASN.1 unsigned 64 bit integer.",
         "Target type 'integer' has size is 4, should be 8."},
        {[&] { codec.asn_parse_signed_int64(nullptr, nullptr, nullptr, nullptr, 4); },
         "Failed to decode ASN.1 signed 64 bit integer.",
         "Target type 'integer' has size is 4, should be 8."},
        {[&] { codec.asn_parse_float(nullptr, nullptr, nullptr, nullptr, 8); },
         "Failed to decode ASN.1 float.", "Target type 'float' has size is 8, should be 4."},
        {[&] { codec.asn_parse_double(nullptr, nullptr, nullptr, nullptr, 4); },
         "Failed to decode ASN.1 double.", "Target type 'double' has size is 4, should be 8."},
    };
    for (const auto& c : cases) {
        expectFailure(c.call, c.message, c.reason);
        // Checked after each call, not once at the end, so that the row that moved the count or
        // wrote an octet is the one reported.
        EXPECT_EQ(left, buffer.size()) << c.message;
        EXPECT_EQ(hex(buffer), hex(Bytes(16, 0xEE))) << c.message;
    }
    (void)tag;
}

TEST(CASN1Integer, EncodersNeedRoomForTheContent) {
    Bytes buffer(3);
    uint64_t left = 3;
    // 0x12345 needs three content octets, 01 23 45, and with the two header octets five in all.
    // The header alone would fit the room of 3, so the encoder must check for the content too.
    const int32_t v = 0x12345;
    const auto e =
        expectFailure([&] { CASN1().asn_build_int(buffer.data(), &left, 2, &v, 4); },
                      "Failed to encode ASN.1 object of type 'integer'.", "Malformed buffer.");
    // The exception names the helper that found the problem, not the public encoder that was
    // called.
    EXPECT_EQ(e.method(), "CASN1::_asn_build_header_check");
    expectFailure([&] { CASN1().asn_build_int(nullptr, &left, 2, &v, 4); },
                  "Failed to encode ASN.1 object of type 'integer'.", "Invalid buffer.");
}

// ---------------------------------------------------------------- 64-bit integers

struct Int64BuildCase {
    uint64_t value;
    uint8_t tag;
    bool isSigned;
    const char* octets;
};

// Tag 0x46 is written plainly; 0x76 and 0x7B go inside an Opaque as 9F, tag, length, content. For
// 5 that is 9F 76 01 05, four octets, hence 44 04. For 2^63 the leading 00 makes nine content
// octets, and 3 + 9 = 12 gives 44 0C. The signed rows come out as 9F 7A whether the tag passed is
// 0x02 or 0x7A.
const Int64BuildCase kInt64s[] = {
    {0, 0x46, false, "46 01 00 "},
    {0xFFFFFFFFFFFFFFFFull, 0x46, false, "46 09 00 FF FF FF FF FF FF FF FF "},
    {0x0102030405060708ull, 0x46, false, "46 08 01 02 03 04 05 06 07 08 "},
    {0x80, 0x46, false, "46 02 00 80 "},
    {5, 0x76, false, "44 04 9F 76 01 05 "},
    {0x8000000000000000ull, 0x7B, false, "44 0C 9F 7B 09 00 80 00 00 00 00 00 00 00 "},
    {static_cast<uint64_t>(-2), 0x02, true, "44 04 9F 7A 01 FE "},
    {0x7FFFFFFFFFFFFFFFull, 0x7A, true, "44 0B 9F 7A 08 7F FF FF FF FF FF FF FF "},
    {0x8000000000000000ull, 0x7A, true, "44 0B 9F 7A 08 80 00 00 00 00 00 00 00 "},
};

TEST(CASN1Integer64, EncodesPlainOrInsideAnOpaque) {
    for (const auto& c : kInt64s) {
        // The codec takes the value as two 32-bit halves: 0x0102030405060708 becomes high
        // 0x01020304 and low 0x05060708.
        const CASN1::WordPair pair{static_cast<uint32_t>(c.value >> 32),
                                   static_cast<uint32_t>(c.value)};
        const Bytes out = build(32, [&](CASN1& a, uint8_t* p, uint64_t* left) {
            return c.isSigned ? a.asn_build_signed_int64(p, left, c.tag, &pair, 8)
                              : a.asn_build_unsigned_int64(p, left, c.tag, &pair, 8);
        });
        EXPECT_EQ(hex(out), c.octets) << c.value;

        // Each reads back through the decoder of its kind.
        uint64_t remaining = out.size();
        uint8_t tag = 0;
        // Starts as 0x0000000100000001, which no row holds, so a decoder that leaves either half
        // untouched is noticed.
        CASN1::WordPair read{1, 1};
        if (c.isSigned)
            CASN1().asn_parse_signed_int64(out.data(), &remaining, &tag, &read, 8);
        else
            CASN1().asn_parse_unsigned_int64(out.data(), &remaining, &tag, &read, 8);
        EXPECT_EQ((uint64_t(read.high) << 32) | read.low, c.value) << c.octets;
        // The decoder reports the inner tag of an Opaque. For signed values this is 0x7A even
        // where the encoder was given 0x02.
        EXPECT_EQ(tag, c.isSigned ? 0x7A : c.tag);
        EXPECT_EQ(remaining, 0u);
    }
}

struct Int64ParseCase {
    Bytes octets;
    bool isSigned;
    uint64_t value;
    Failure failure;
};

// Unsigned content is extended by its sign as in 32 bits, so a single FF gives 64 set bits. Nine
// octets pass with a leading 00 and fail with 01; ten fail even as zeros. An Opaque without 9F and
// a special tag is read as a plain number: 01 02 03 is 0x010203. Signed values are accepted just
// inside 9F 7A, so a plain 02 and the inner tag 7B are an invalid type.
const Int64ParseCase kParsedInt64s[] = {
    {{0x46, 0x01, 0xFF}, false, ~0ull, kOk},
    {{0x46, 0x09, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false, ~0ull, kOk},
    {{0x44, 0x03, 0x01, 0x02, 0x03}, false, 0x010203, kOk}, // a plain Opaque
    {{0x46, 0x09, 0x01, 0, 0, 0, 0, 0, 0, 0, 0},
     false,
     0,
     {"Failed to decode ASN.1 unsigned 64 bit integer.",
      "ASN.1 integer length 9 is greater than target integer length 9."}},
    {{0x46, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     false,
     0,
     {"Failed to decode ASN.1 unsigned 64 bit integer.",
      "ASN.1 integer length 10 is greater than target integer length 9."}},
    {{0x44, 0x02, 0x9F, 0x76}, false, 0, kMalformed("opaque uinteger64")},
    {{0x44, 0x04, 0x9F, 0x7B, 0x02, 0x05}, false, 0, kMalformed("opaque uinteger64")},
    {{0x44, 0x04, 0x9F, 0x7A, 0x01, 0xFF}, true, ~0ull, kOk},
    {{0x02, 0x01, 0x05},
     true,
     0,
     {"Failed to decode ASN.1 signed 64 bit integer.", "Invalid type."}},
    {{0x44, 0x04, 0x9F, 0x7B, 0x01, 0x05},
     true,
     0,
     {"Failed to decode ASN.1 signed 64 bit integer.", "Invalid type."}},
    {{0x44, 0x03, 0x9F, 0x7A, 0x05}, true, 0, kMalformed("integer64")},
};

TEST(CASN1Integer64, Decoding) {
    for (const auto& c : kParsedInt64s) {
        const Bytes octets = c.octets;
        uint64_t remaining = octets.size();
        uint8_t tag = 0;
        CASN1::WordPair value{0, 0};
        // Picks the decoder by the row's kind once, for the failing and the succeeding path alike.
        // It works on the count of this row, so it must run once per row.
        const auto call = [&] {
            if (c.isSigned)
                CASN1().asn_parse_signed_int64(octets.data(), &remaining, &tag, &value, 8);
            else
                CASN1().asn_parse_unsigned_int64(octets.data(), &remaining, &tag, &value, 8);
        };
        if (c.failure.expected()) {
            expectFailure(call, c.failure.message, c.failure.reason);
            continue;
        }
        call();
        EXPECT_EQ((uint64_t(value.high) << 32) | value.low, c.value) << hex(c.octets);
        EXPECT_EQ(remaining, 0u);
    }
}

// ---------------------------------------------------------------- floating point

TEST(CASN1Float, EncodesInsideAnOpaqueAndReadsBack) {
    // 1.0f is 3F 80 00 00 and 1.0 is 3F F0 followed by six zeros, most significant octet first.
    // The wrapping adds 9F, the tag and the inner length, so the Opaque lengths are 3 + 4 = 7 and
    // 3 + 8 = 11. The tag 0x04 passed in does not appear in the output.
    const float one = 1.0f;
    EXPECT_EQ(
        hex(build(16, [&](CASN1& a, uint8_t* p,
                          uint64_t* left) { return a.asn_build_float(p, left, 0x04, &one, 4); })),
        "44 07 9F 78 04 3F 80 00 00 ");
    const double dOne = 1.0;
    EXPECT_EQ(
        hex(build(16, [&](CASN1& a, uint8_t* p,
                          uint64_t* left) { return a.asn_build_double(p, left, 0x04, &dOne, 8); })),
        "44 0B 9F 79 08 3F F0 00 00 00 00 00 00 ");
    // The values reach the edges of the type: zero, the largest, the smallest denormal and an
    // infinity. Exact comparison is right because the bits travel unchanged. A NaN could not join
    // this list, as it is not equal to itself.
    for (float f :
         {0.0f, -2.5f, 3.14159f, std::numeric_limits<float>::max(),
          std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::infinity()}) {
        const Bytes out = build(16, [&](CASN1& a, uint8_t* p, uint64_t* left) {
            return a.asn_build_float(p, left, 0, &f, 4);
        });
        uint64_t remaining = out.size();
        uint8_t tag = 0;
        float read = 0;
        CASN1().asn_parse_float(out.data(), &remaining, &tag, &read, 4);
        EXPECT_EQ(read, f);
        // The encoder was given tag 0; what comes back is the inner tag of the Opaque, not the
        // 0x44 around it.
        EXPECT_EQ(tag, 0x78);
        EXPECT_EQ(remaining, 0u);
    }
    for (double d : {0.0, -1e300, 2.718281828459045, std::numeric_limits<double>::min()}) {
        const Bytes out = build(16, [&](CASN1& a, uint8_t* p, uint64_t* left) {
            return a.asn_build_double(p, left, 0, &d, 8);
        });
        uint64_t remaining = out.size();
        uint8_t tag = 0;
        double read = 0;
        CASN1().asn_parse_double(out.data(), &remaining, &tag, &read, 8);
        EXPECT_EQ(read, d);
        EXPECT_EQ(tag, 0x79);
        EXPECT_EQ(remaining, 0u);
    }
}

TEST(CASN1Float, PlainValuesOfTheRightLengthAndWrongWrappings) {
    // A value without the Opaque wrapping is accepted as long as its content has exactly the size
    // of the type; the tag is returned as found.
    const Bytes plain = {0x04, 0x04, 0x3F, 0x80, 0x00, 0x00};
    uint64_t remaining = plain.size();
    uint8_t tag = 0;
    float f = 0;
    CASN1().asn_parse_float(plain.data(), &remaining, &tag, &f, 4);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(tag, 0x04);

    // The inner tag 0x79 is the one of a double, so the float decoder does not unwrap it. It then
    // compares the whole Opaque content, 7 octets, with 4, which explains the length in the
    // reason.
    const Bytes wrongInner = {0x44, 0x07, 0x9F, 0x79, 0x04, 0x3F, 0x80, 0x00, 0x00};
    remaining = wrongInner.size();
    expectFailure([&] { CASN1().asn_parse_float(wrongInner.data(), &remaining, &tag, &f, 4); },
                  "Failed to decode ASN.1 float.",
                  "ASN.1 float length 7 is larger than target float length 4.");
    // Content that is too short is refused with the same text as content that is too long, so the
    // length must match, not just fit.
    const Bytes shortPlain = {0x04, 0x03, 0x3F, 0x80, 0x00};
    remaining = shortPlain.size();
    expectFailure([&] { CASN1().asn_parse_float(shortPlain.data(), &remaining, &tag, &f, 4); },
                  "Failed to decode ASN.1 float.",
                  "ASN.1 float length 3 is larger than target float length 4.");
    // The mirror case: the float tag around eight octets. The double decoder leaves it wrapped and
    // sees 3 + 8 = 11 octets instead of 8.
    const Bytes wrongDouble = {0x44, 0x0B, 0x9F, 0x78, 0x08, 0, 0, 0, 0, 0, 0, 0, 0};
    remaining = wrongDouble.size();
    double d = 0;
    expectFailure([&] { CASN1().asn_parse_double(wrongDouble.data(), &remaining, &tag, &d, 8); },
                  "Failed to decode ASN.1 double.",
                  "ASN.1 double length 11 is larger than target double length 8.");
    // The outer length of 7 leaves four octets after 9F 78 05, but the inner length asks for five.
    // The fifth octet does exist in the buffer, yet it lies outside the Opaque.
    const Bytes innerTooLong = {0x44, 0x07, 0x9F, 0x78, 0x05, 0x3F, 0x80, 0x00, 0x00, 0x00};
    remaining = innerTooLong.size();
    expectFailure([&] { CASN1().asn_parse_float(innerTooLong.data(), &remaining, &tag, &f, 4); },
                  "Failed to decode ASN.1 object of type 'opaque float'.", "Malformed buffer.");
}

// ---------------------------------------------------------------- strings, bit strings, NULL

TEST(CASN1String, CopiesTheContentAndTerminatesWhenThereIsRoom) {
    const Bytes octets = {0x04, 0x03, 'a', 'b', 'c'};
    // 3 is an exact fit without room for a terminator, 4 has room for it, and 10 has room beyond
    // it.
    for (uint64_t capacity : {3, 4, 10}) {
        Bytes buffer(capacity, 0xEE);
        // Goes in as the capacity and comes back as the content length, without the terminator: 3
        // for each of the three capacities. It has to be set again for every call.
        uint64_t size = capacity;
        uint64_t remaining = octets.size();
        uint8_t tag = 0;
        const uint8_t* end =
            CASN1().asn_parse_string(octets.data(), &remaining, &tag, buffer.data(), &size);
        EXPECT_EQ(end, octets.data() + octets.size());
        EXPECT_EQ(size, 3u);
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), "abc");
        // Content that fills the buffer exactly is no failure but is not terminated, so a caller
        // must go by the size and not search for a zero.
        if (capacity > 3) {
            EXPECT_EQ(buffer[3], 0);
        }
        // Only one zero is written after the content; the rest of the buffer keeps its filler.
        if (capacity > 4) {
            EXPECT_EQ(buffer[4], 0xEE);
        }
    }
    // Here the content itself does not fit. It is refused as a whole and not shortened to two
    // octets.
    Bytes small(2);
    uint64_t size = 2, remaining = octets.size();
    uint8_t tag = 0;
    expectFailure(
        [&] { CASN1().asn_parse_string(octets.data(), &remaining, &tag, small.data(), &size); },
        "Failed to decode ASN.1 string.",
        "ASN.1 string length 3 is larger than target buffer length 2.");
}

// A null source with a length of 2 writes two zero octets, which reserves room for content to be
// filled in later; with a length of 0 it gives an empty string.
TEST(CASN1String, EncodesOctetsOrZerosForANullSource) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(
        hex(build(8, [&](CASN1& a, uint8_t* p,
                         uint64_t* left) { return a.asn_build_string(p, left, 0x04, abc, 3); })),
        "04 03 61 62 63 ");
    EXPECT_EQ(hex(build(8,
                        [&](CASN1& a, uint8_t* p, uint64_t* left) {
                            return a.asn_build_string(p, left, 0x40, nullptr, 2);
                        })),
              "40 02 00 00 ");
    EXPECT_EQ(hex(build(8,
                        [&](CASN1& a, uint8_t* p, uint64_t* left) {
                            return a.asn_build_string(p, left, 0x04, nullptr, 0);
                        })),
              "04 00 ");
    // One octet less than the two header octets and three content octets need.
    Bytes buffer(4);
    uint64_t left = 4;
    expectFailure([&] { CASN1().asn_build_string(buffer.data(), &left, 0x04, abc, 3); },
                  "Failed to encode ASN.1 object of type 'string'.", "Malformed buffer.");
}

TEST(CASN1BitString, RoundTripAndZeroLengthInBothDirections) {
    // In a BER bit string the first content octet counts the unused bits at the end: 03 with A8
    // (1010 1000) leaves the five bits 10101. Both octets are passed in by the caller and counted
    // in the length.
    const uint8_t bits[] = {0x03, 0xA8};
    const Bytes out = build(8, [&](CASN1& a, uint8_t* p, uint64_t* left) {
        return a.asn_build_bitstring(p, left, 0x03, bits, 2);
    });
    EXPECT_EQ(hex(out), "03 02 03 A8 ");
    Bytes buffer(2, 0xEE);
    uint64_t size = 2, remaining = out.size();
    uint8_t tag = 0;
    CASN1().asn_parse_bitstring(out.data(), &remaining, &tag, buffer.data(), &size);
    EXPECT_EQ(hex(buffer), "03 A8 ");
    EXPECT_EQ(size, 2u);
    // The capacity has been overwritten by the previous call, and so has the remaining count, so
    // both are set anew before the failing call.
    size = 1;
    remaining = out.size();
    expectFailure(
        [&] { CASN1().asn_parse_bitstring(out.data(), &remaining, &tag, buffer.data(), &size); },
        "Failed to decode ASN.1 bitstring.",
        "ASN.1 bitstring length 2 is greater than target buffer length 1.");

    // The octet with the count of unused bits is always part of a bit string, so a length of 0 is
    // refused in both directions. A null source is refused too, where the string encoder would
    // write zeros.
    Bytes room(8);
    uint64_t left = 8;
    expectFailure([&] { CASN1().asn_build_bitstring(room.data(), &left, 0x03, bits, 0); },
                  "Failed to encode ASN.1 object of type 'bitstring'.", "Invalid length.");
    expectFailure([&] { CASN1().asn_build_bitstring(room.data(), &left, 0x03, nullptr, 2); },
                  "Failed to encode ASN.1 bitstring.", "Invalid value.");
    const Bytes empty = {0x03, 0x00};
    remaining = 2;
    size = 2;
    expectFailure(
        [&] { CASN1().asn_parse_bitstring(empty.data(), &remaining, &tag, buffer.data(), &size); },
        "Failed to encode ASN.1 object of type 'bitstring'.", "Invalid length.");
}

TEST(CASN1Null, WritesAndDemandsAZeroLength) {
    const Bytes out = build(
        4, [](CASN1& a, uint8_t* p, uint64_t* left) { return a.asn_build_null(p, left, 0x05); });
    EXPECT_EQ(hex(out), "05 00 ");
    // Five octets are available but the item takes two, so 3 must remain and the returned pointer
    // must stand on the octet 01 after it.
    uint64_t remaining = 5;
    uint8_t tag = 0;
    const Bytes padded = {0x05, 0x00, 0x01, 0x02, 0x03};
    EXPECT_EQ(CASN1().asn_parse_null(padded.data(), &remaining, &tag), padded.data() + 2);
    EXPECT_EQ(remaining, 3u);
    EXPECT_EQ(tag, 0x05);
    // The item is complete and well formed as a header; it is refused because a NULL may not have
    // content.
    const Bytes nonEmpty = {0x05, 0x01, 0x00};
    remaining = 3;
    expectFailure([&] { CASN1().asn_parse_null(nonEmpty.data(), &remaining, &tag); },
                  "Failed to decode ASN.1 null value.", "Value is malformed.");
    const Bytes cut = {0x05};
    remaining = 1;
    expectFailure([&] { CASN1().asn_parse_null(cut.data(), &remaining, &tag); },
                  "Failed to decode ASN.1 object of type 'null'.", "Malformed buffer.");
    // Room for the identifier only. The length octet 00 is still needed, and its encoder reports
    // the failure.
    Bytes room(1);
    uint64_t left = 1;
    expectFailure([&] { CASN1().asn_build_null(room.data(), &left, 0x05); },
                  "Failed to encode ASN.1 header length.", "Invalid length.");
}

// ---------------------------------------------------------------- object identifiers

struct ObjidBuildCase {
    std::vector<uint32_t> ids;
    const char* octets;
    const char* reason; // null: success
};

// The first two entries share one number, 40 * first + second: 1.3 is 43 = 2B, 2.999 is 1079 = 8 *
// 128 + 55 = 88 37. A single entry counts its second as 0, and an empty list gives 00. For 2 and
// 0xFFFFFFFF the sum is 4294967375, which exceeds 32 bits, so it must be computed in 64. The first
// entry may be at most 2, and below 2 the second must be under 40, or another pair would share its
// number.
const ObjidBuildCase kObjidBuilds[] = {
    {{1, 3, 6, 1}, "06 03 2B 06 01 ", nullptr},
    {{2, 999}, "06 02 88 37 ", nullptr},
    {{}, "06 01 00 ", nullptr},
    {{1}, "06 01 28 ", nullptr},
    {{2}, "06 01 50 ", nullptr},
    {{0, 39}, "06 01 27 ", nullptr},
    {{1, 3, 0xFFFFFFFFu}, "06 06 2B 8F FF FF FF 7F ", nullptr},
    {{2, 0xFFFFFFFFu}, "06 05 90 80 80 80 4F ", nullptr},
    {{0, 40}, nullptr, "Invalid sub-identifier."},
    {{1, 40}, nullptr, "Invalid sub-identifier."},
    {{3, 1}, nullptr, "Invalid sub-identifier."},
    {{3}, nullptr, "Invalid sub-identifier."},
};

TEST(CASN1ObjectId, Encoding) {
    for (const auto& c : kObjidBuilds) {
        if (c.reason == nullptr) {
            EXPECT_EQ(hex(build(16,
                                [&](CASN1& a, uint8_t* p, uint64_t* left) {
                                    return a.asn_build_objid(p, left, 0x06, c.ids.data(),
                                                             c.ids.size());
                                })),
                      c.octets);
            continue;
        }
        Bytes room(16);
        uint64_t left = 16;
        expectFailure(
            [&] { CASN1().asn_build_objid(room.data(), &left, 0x06, c.ids.data(), c.ids.size()); },
            "Failed to encode ASN.1 object id.", c.reason);
    }
}

TEST(CASN1ObjectId, AtMostAHundredEntries) {
    // 101 entries are one over the limit. The room of 256 would hold them, so the count alone is
    // refused.
    std::vector<uint32_t> ids(101, 1);
    Bytes room(256);
    uint64_t left = room.size();
    expectFailure([&] { CASN1().asn_build_objid(room.data(), &left, 0x06, ids.data(), 101); },
                  "Failed to encode ASN.1 object id.",
                  "Source object id length 101 is greater than max length 100.");
    const Bytes out = build(256, [&](CASN1& a, uint8_t* p, uint64_t* left) {
        return a.asn_build_objid(p, left, 0x06, ids.data(), 100);
    });
    // The first two ones merge into 41, one octet, and the other 98 take one octet each: 99
    // content octets. As 99 is below 128, the header has two.
    EXPECT_EQ(out.size(), 2u + 99u);
}

// Octets to decode, the number of entries the target can hold, and either the entries or the
// failure expected.
struct ObjidParseCase {
    Bytes octets;
    uint64_t capacity;
    std::vector<uint32_t> ids;
    Failure failure;
};

// The first number is split again: 27 is 0.39, 28 is 1.0, 50 is 2.0 and 88 37 is 2.999. It yields
// two entries, so 2B alone already fails with a capacity of 1. Empty content yields the single
// entry 0 and needs a capacity of 1. Leading 80 octets add nothing, so 80 80 01 is 0.1. A last
// octet with the continuation bit set (86) and a number of 2^32 (90 80 80 80 00) are syntax
// errors.
const ObjidParseCase kObjidParses[] = {
    {{0x06, 0x03, 0x2B, 0x06, 0x01}, 100, {1, 3, 6, 1}, kOk},
    {{0x06, 0x03, 0x2B, 0x06, 0x01}, 4, {1, 3, 6, 1}, kOk},
    {{0x06, 0x00}, 100, {0}, kOk},
    {{0x06, 0x00}, 1, {0}, kOk},
    {{0x06, 0x01, 0x50}, 100, {2, 0}, kOk},
    {{0x06, 0x01, 0x27}, 100, {0, 39}, kOk},
    {{0x06, 0x01, 0x28}, 100, {1, 0}, kOk},
    {{0x06, 0x02, 0x88, 0x37}, 100, {2, 999}, kOk},
    {{0x06, 0x03, 0x80, 0x80, 0x01}, 100, {0, 1}, kOk},
    {{0x06, 0x06, 0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 100, {1, 3, 0xFFFFFFFFu}, kOk},
    {{0x06, 0x02, 0x2B, 0x86}, 100, {}, {"Failed to decode ASN.1 object id.", "Syntax error."}},
    {{0x06, 0x06, 0x2B, 0x90, 0x80, 0x80, 0x80, 0x00},
     100,
     {},
     {"Failed to decode ASN.1 object id.", "Syntax error."}},
    {{0x06, 0x03, 0x2B, 0x06, 0x01},
     3,
     {},
     {"Failed to decode ASN.1 object id.", "OID is too long."}},
    {{0x06, 0x01, 0x2B}, 1, {}, {"Failed to decode ASN.1 object id.", "OID is too long."}},
    {{0x06, 0x01, 0x2B}, 0, {}, {"Failed to decode ASN.1 object id.", "OID is too long."}},
    {{0x06, 0x00}, 0, {}, {"Failed to decode ASN.1 object id.", "OID is too long."}},
    {{0x06, 0x05, 0x2B, 0x06}, 100, {}, kMalformed("object_id")},
};

TEST(CASN1ObjectId, Decoding) {
    for (const auto& c : kObjidParses) {
        const Bytes octets = c.octets;
        // Exactly the capacity: writing beyond it is caught.
        std::vector<uint32_t> ids(c.capacity == 0 ? 1 : c.capacity);
        // Goes in as the number of entries that fit and comes back as the number found. For a
        // capacity of 0 the vector above still has one element, so the pointer is valid and the
        // count alone causes the refusal.
        uint64_t count = c.capacity;
        uint64_t remaining = octets.size();
        uint8_t tag = 0;
        const auto call = [&] {
            return CASN1().asn_parse_objid(octets.data(), &remaining, &tag, ids.data(), &count);
        };
        if (c.failure.expected()) {
            expectFailure(call, c.failure.message, c.failure.reason);
            continue;
        }
        const uint8_t* end = call();
        // Compares just the entries the decoder says it stored; a wrong count shows up as a list
        // of another length.
        EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.begin() + count), c.ids) << hex(c.octets);
        EXPECT_EQ(end, octets.data() + octets.size());
        EXPECT_EQ(remaining, 0u);
    }
}

TEST(CASN1ObjectId, AHundredAndOneEntriesAreTooManyForAHundred) {
    std::vector<uint32_t> ids(100, 7);
    ids[0] = 1;
    ids[1] = 3;
    // 1.3 merges into one octet and the 98 sevens follow, so the content is 99 octets and its
    // length fits the single octet at index 1.
    const Bytes out = build(256, [&](CASN1& a, uint8_t* p, uint64_t* left) {
        return a.asn_build_objid(p, left, 0x06, ids.data(), 100);
    });
    Bytes longer = out;
    // Raises the length from 99 to 100, still below 128 and so still the short form, and the next
    // line appends the octet it promises. The item stays well formed and now holds 101 entries.
    longer[1] += 1;
    longer.push_back(7);
    uint32_t read[100];
    uint64_t count = 100, remaining = longer.size();
    uint8_t tag = 0;
    expectFailure([&] { CASN1().asn_parse_objid(longer.data(), &remaining, &tag, read, &count); },
                  "Failed to decode ASN.1 object id.", "OID is too long.");
    // The same target takes exactly 100 entries, which shows that the refusal above starts at the
    // first entry too many.
    count = 100;
    remaining = out.size();
    CASN1().asn_parse_objid(out.data(), &remaining, &tag, read, &count);
    EXPECT_EQ(count, 100u);
}

// ---------------------------------------------------------------- truncated input

// Every valid item, cut at every length, fails with a CException and reads nothing beyond the
// octets given (the buffers are exactly sized, so a sanitizer build catches any over-read).
TEST(CASN1Truncation, EveryCutItemFailsCleanly) {
    // An encoded item together with the decoder that accepts it as a whole.
    struct Item {
        Bytes octets;
        std::function<void(const uint8_t*, uint64_t*)> decode;
    };
    // Targets shared by the decoders below. Their values are not compared; what matters is whether
    // a call fails.
    uint8_t tag = 0;
    int32_t i = 0;
    uint32_t u = 0;
    CASN1::WordPair pair{0, 0};
    float f = 0;
    double d = 0;
    uint8_t text[64];
    uint32_t ids[100];
    // Several items use the long form of the length, so that cuts also fall between the length
    // octets. In the item with tag 76 the inner value ends one octet before the Opaque does: cut
    // there, the value is complete, but the outer length still reaches beyond the octets and the
    // decoder must refuse it.
    const Item items[] = {
        {{0x02, 0x82, 0x00, 0x02, 0x01, 0x00},
         [&](const uint8_t* p, uint64_t* r) { CASN1().asn_parse_int(p, r, &tag, &i, 4); }},
        {{0x42, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
         [&](const uint8_t* p, uint64_t* r) { CASN1().asn_parse_unsigned_int(p, r, &tag, &u, 4); }},
        {{0x44, 0x06, 0x9F, 0x76, 0x02, 0x01, 0x02, 0x00},
         [&](const uint8_t* p, uint64_t* r) {
             CASN1().asn_parse_unsigned_int64(p, r, &tag, &pair, 8);
         }},
        {{0x44, 0x05, 0x9F, 0x7A, 0x81, 0x01, 0xFF},
         [&](const uint8_t* p, uint64_t* r) {
             CASN1().asn_parse_signed_int64(p, r, &tag, &pair, 8);
         }},
        {{0x44, 0x07, 0x9F, 0x78, 0x04, 0x3F, 0x80, 0x00, 0x00},
         [&](const uint8_t* p, uint64_t* r) { CASN1().asn_parse_float(p, r, &tag, &f, 4); }},
        {{0x44, 0x0B, 0x9F, 0x79, 0x08, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
         [&](const uint8_t* p, uint64_t* r) { CASN1().asn_parse_double(p, r, &tag, &d, 8); }},
        {{0x04, 0x81, 0x03, 'a', 'b', 'c'},
         [&](const uint8_t* p, uint64_t* r) {
             uint64_t size = sizeof text;
             CASN1().asn_parse_string(p, r, &tag, text, &size);
         }},
        {{0x03, 0x02, 0x00, 0xFF},
         [&](const uint8_t* p, uint64_t* r) {
             uint64_t size = sizeof text;
             CASN1().asn_parse_bitstring(p, r, &tag, text, &size);
         }},
        {{0x05, 0x00}, [&](const uint8_t* p, uint64_t* r) { CASN1().asn_parse_null(p, r, &tag); }},
        {{0x06, 0x84, 0, 0, 0, 0x03, 0x2B, 0x06, 0x01},
         [&](const uint8_t* p, uint64_t* r) {
             uint64_t count = 100;
             CASN1().asn_parse_objid(p, r, &tag, ids, &count);
         }},
        {{0x44, 0x07, 0x9F, 0x78, 0x04, 0x3F, 0x80, 0x00, 0x00},
         [&](const uint8_t* p, uint64_t* r) { CASN1()._asn_parse_header(p, r, &tag); }},
        {{0x30, 0x83, 0x00, 0x00, 0x01, 0x05},
         [&](const uint8_t* p, uint64_t* r) { CASN1()._asn_parse_sequence(p, r, &tag, 0x30); }},
    };
    for (const auto& item : items) {
        {
            // The uncut item must decode first. Otherwise a bad row would fail at each cut and
            // seem to pass.
            const Bytes whole = item.octets;
            uint64_t remaining = whole.size();
            item.decode(whole.data(), &remaining);
        }
        // Runs from no octets at all up to one octet short of the whole item.
        for (size_t cut = 0; cut < item.octets.size(); ++cut) {
            const Bytes part(item.octets.begin(), item.octets.begin() + cut);
            // A heap block of at least one octet, so that the pointer is never null.
            std::vector<uint8_t> block(part.begin(), part.end());
            // An empty vector may have no storage, and a null pointer would test the check for
            // null instead of the one for length. Reserving an octet gives it an address while its
            // size stays 0.
            if (block.empty())
                block.reserve(1);
            uint64_t remaining = cut;
            try {
                // If the block still has no address, the item's own octets are passed; remaining
                // is 0 then, so the decoder must not look at them.
                item.decode(block.data() == nullptr ? item.octets.data() : block.data(),
                            &remaining);
                ADD_FAILURE() << "no failure for " << hex(part) << " of " << hex(item.octets);
            } catch (const qel::CException& e) {
                // rfind with position 0 can match only at the start, so this is a test for the
                // prefix. An exception of another type is not caught here and fails the test.
                EXPECT_EQ(e.method().rfind("CASN1::", 0), 0u) << e.method();
            }
        }
    }
}

// ---------------------------------------------------------------- failure fields

TEST(CASN1Failures, NameTheDetectingRoutineAndTheCodec) {
    // The length promises five octets and one is there, so the shared length check stops before a
    // sub-identifier is read.
    const Bytes octets = {0x06, 0x05, 0x2B};
    uint32_t ids[10];
    uint64_t count = 10, remaining = octets.size();
    uint8_t tag = 0;
    CASN1 codec;
    const auto e =
        expectFailure([&] { codec.asn_parse_objid(octets.data(), &remaining, &tag, ids, &count); },
                      "Failed to decode ASN.1 object of type 'object_id'.", "Malformed buffer.");
    // The fields point to the routine that found the problem, a helper of asn_parse_objid, so a
    // log tells which check stopped the decoding.
    EXPECT_EQ(e.method(), "CASN1::_asn_parse_length_check");
    EXPECT_EQ(e.className(), "qel::CASN1*");
    // The exception keeps the address of the codec it came from. The comparison needs a named
    // codec, where the other tests can use a temporary.
    EXPECT_EQ(e.object(), &codec);
    EXPECT_EQ(e.module(), "standard");
    EXPECT_EQ(e.file(), "class_a/standard/CASN1.cpp");
    EXPECT_EQ(e.severity(), qel::CException::Error);
    EXPECT_EQ(e.errorCode(), 0);
}

// Calls the checking helpers directly, at their limits. Calls outside expectFailure must return
// normally; an exception from them would end the test as failed.
TEST(CASN1Failures, ReallocationAndBitStringChecks) {
    CASN1 codec;
    uint8_t storage[4];
    uint8_t* buffer = storage;
    uint64_t length = 4;
    // Needing 4 octets of a length of 4 is still allowed; 5 is the first need that is refused.
    codec._asn_realloc_header_check("string", &buffer, &length, 4);
    expectFailure([&] { codec._asn_realloc_header_check("string", &buffer, &length, 5); },
                  "Failed to create ASN.1 header for object of type 'string'.",
                  "Malformed buffer.");
    // A null buffer behind a valid pointer and a null pointer to the buffer are told apart by no
    // text: both are an invalid buffer.
    uint8_t* none = nullptr;
    expectFailure([&] { codec._asn_realloc_header_check("string", &none, &length, 1); },
                  "Failed to create ASN.1 header for object of type 'string'.", "Invalid buffer.");
    expectFailure([&] { codec._asn_realloc_header_check("string", nullptr, &length, 1); },
                  "Failed to create ASN.1 header for object of type 'string'.", "Invalid buffer.");
    // A length of 1 is the smallest that passes, as 0 is refused in the bit string test above.
    codec._asn_bitstring_check("bitstring", 1);
    codec._asn_build_header_check("string", storage, 4, 4);
    // The null pointer is refused even with a content length of 0, where nothing would be read.
    expectFailure([&] { codec._asn_parse_length_check("integer", nullptr, storage, 0, 4); },
                  "Failed to decode ASN.1 object of type 'integer'.", "Invalid buffer.");
    // The arguments are the content's start, the item's start, the content length and the octets
    // available. The header size is the distance of the two pointers, here 2, and is added to the
    // length. A length with the top bit set must not wrap round or turn negative and so seem to
    // fit.
    expectFailure(
        [&] { codec._asn_parse_length_check("integer", storage + 2, storage, 0x80000000u, 4); },
        "Failed to decode ASN.1 object of type 'integer'.", "Malformed buffer.");
    // 2 header octets and 2 of content fill the 4 available exactly and pass; with 3 of content
    // the sum is 5 and the next call must fail.
    codec._asn_parse_length_check("integer", storage + 2, storage, 2, 4);
    expectFailure([&] { codec._asn_parse_length_check("integer", storage + 2, storage, 3, 4); },
                  "Failed to decode ASN.1 object of type 'integer'.", "Malformed buffer.");
}

} // namespace
