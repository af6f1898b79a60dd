// class_a/standard/tests/CASN1VarbindTest.cpp
// Variable bindings to BER and back (CASN1::output, CASN1::input and the two binding routines).
#include "class_a/standard/CASN1.h"
#include "class_a/standard/CVarbind.h"

#include "class_a/standard/tests/CVariantTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/OctetsTestSupport.h"
#include "class_a/standard/tests/support/HexBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qel;

using qel::CIPAddress;
using qel::CVariant;
using namespace qel::test;

namespace {


Bytes fromHex(const std::string& text) { return qel::test::hexBytes(text); }

Bytes encode(const CVarbind& binding, uint64_t room = 2048) {
    Bytes buffer(room, 0xEE);
    uint8_t* end = CASN1().output(buffer.data(), room, binding);
    if (end == nullptr)
        return {};
    buffer.resize(static_cast<size_t>(end - buffer.data()));
    return buffer;
}

// The value's octets: what follows the name in an encoding of name 1.3.6.1.
std::string valuePart(const Bytes& encoding) {
    return hex(Bytes(encoding.begin() + 4 + 5, encoding.end()));
}

// Wraps a value's octets into a binding of name 1.3.6.1 with the four-octet envelope.
Bytes binding(const std::string& value) {
    Bytes v = fromHex(value);
    Bytes out = {0x30, 0x82, 0x00, static_cast<uint8_t>(5 + v.size()), 0x06, 0x03,
                 0x2B, 0x06, 0x01};
    out.insert(out.end(), v.begin(), v.end());
    return out;
}

CVarbind make(const char* type, const CVariant& value) {
    return CVarbind(CSnmpOid("1.3.6.1", '.'), CASNType(type), value);
}

CVariant S(const std::string& text) {
    return qel::test::S(text);
}

TEST(CASN1Output, WritesTheEnvelopeTheNameAndTheValue) {
    const CVarbind b(CSnmpOid("1.3.6.1.2.1.1.3.0", '.'), CASNType("timeticks"),
                     CVariant(int64_t(100)));
    EXPECT_EQ(hex(encode(b)), "30 82 00 0D 06 08 2B 06 01 02 01 01 03 00 43 01 64 ");
}

struct OutputCase {
    const char* type;
    CVariant value;
    const char* octets; // the value's TLV
};

TEST(CASN1Output, EncodesEachTypeFromItsVariant) {
    const OutputCase cases[] = {
        {"integer", CVariant(int64_t(-1)), "02 01 FF "},
        {"integer", CVariant(int64_t(0x100000005)), "02 01 05 "}, // the low 32 bits
        {"integer", S("300"), "02 02 01 2C "},                    // converted
        {"counter", CVariant(int64_t(0x80000000)), "41 05 00 80 00 00 00 "},
        {"gauge", CVariant(int64_t(-1)), "42 05 00 FF FF FF FF "},
        {"timeticks", CVariant(uint64_t(7)), "43 01 07 "},
        {"uinteger", CVariant(uint64_t(5)), "42 01 05 "},
        {"string", S("abc"), "04 03 61 62 63 "},
        {"string", S("a\\nb\\x00\\\\"), "04 05 61 0A 62 00 5C "}, // escapes resolved
        {"byte_sequence", S("abc"), "04 03 61 62 63 "},
        {"string", qel::test::H("00-FF-10"), "04 03 00 FF 10 "},
        {"string", CVariant(qel::CHexStore()), "04 00 "},
        {"object_id", S("1.3.6.1.4"), "06 04 2B 06 01 04 "},
        {"ipaddress", S("10.0.0.1"), "40 04 0A 00 00 01 "},
        {"ipaddress", qel::test::A("192.168.1.2"), "40 04 C0 A8 01 02 "},
        {"ipaddress", qel::test::A("::1"),
         "04 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 "},
        {"ipaddress", S("2001:db8::5"), "04 10 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 05 "},
    };
    for (const auto& c : cases) {
        const CVarbind b = make(c.type, c.value);
        EXPECT_EQ(valuePart(encode(b)), c.octets) << c.type << " " << describe(c.value);
        EXPECT_EQ(describe(b.value()), describe(c.value)) << "the binding is left as it was";
    }
}

TEST(CASN1Output, RefusesTypesAndVariantsItCannotEncode) {
    for (const CASNType& type : {CASNType("null"), CASNType("opaque"), CASNType("counter64"),
                                 CASNType("boolean"), CASNType("universal"), CASNType(72)}) {
        const CVarbind b(CSnmpOid("1.3", '.'), type, CVariant(int64_t(1)));
        const auto e =
            expectFailure([&] { encode(b); }, "Cannot encode varbind.",
                          "SNMP variable type '" + type.string() + "' is not supported.");
        EXPECT_EQ(e.method(), "CASN1::output");
    }
    expectFailure([&] { encode(make("string", CVariant(int64_t(5)))); },
                  "Cannot encode octet_string varbind from variant type 'integer'.",
                  "Data type must be 'string' or 'byte sequence'.");
    expectFailure([&] { encode(make("string", qel::test::A("10.0.0.1"))); },
                  "Cannot encode octet_string varbind from variant type 'ip address'.",
                  "Data type must be 'string' or 'byte sequence'.");
    expectFailure([&] { encode(make("ipaddress", S("abc"))); },
                  "Cannot encode variant type 'string' as an ip address.",
                  "Address type cannot be deduced from value 'abc'.");
    expectFailure([&] { encode(make("ipaddress", CVariant(int64_t(-5)))); },
                  "Cannot encode variant type 'integer' as an ip address.",
                  "Address type cannot be deduced from value '-5'.");
}

TEST(CASN1Output, NeedsRoomForTheEnvelopeAndTheContent) {
    const CVarbind b = make("integer", CVariant(int64_t(1)));
    Bytes buffer(8, 0xEE);
    EXPECT_EQ(CASN1().output(buffer.data(), 3, b), nullptr);
    EXPECT_EQ(hex(buffer), hex(Bytes(8, 0xEE)));
    const Bytes whole = encode(b);
    // Exactly enough room works; one octet less fails.
    Bytes exact(whole.size());
    EXPECT_EQ(CASN1().output(exact.data(), exact.size(), b), exact.data() + exact.size());
    EXPECT_EQ(hex(exact), hex(whole));
    try {
        CASN1().output(exact.data(), exact.size() - 1, b);
        ADD_FAILURE() << "wrote beyond the room given";
    } catch (const qel::CException& e) {
        EXPECT_EQ(e.method().rfind("CASN1::", 0), 0u);
    }
}

TEST(CASN1BuildVarOp, RefusesUnknownTagsAndLongContent) {
    Bytes buffer(64);
    uint64_t left = buffer.size();
    const uint32_t name[] = {1, 3};
    const uint64_t count = 2;
    expectFailure(
        [&] { CASN1().snmp_build_var_op(buffer.data(), name, &count, 0x07, 0, nullptr, &left); },
        "Failed to encode SNMP variable binding.", "Unsupported type.");
    // Content beyond what the envelope's two length octets hold is refused, not cut.
    Bytes big(0x10000);
    Bytes room(0x10100);
    left = room.size();
    expectFailure(
        [&] {
            CASN1().snmp_build_var_op(room.data(), name, &count, 0x04, 0xFFF9, big.data(), &left);
        },
        "Failed to encode ASN.1 sequence header.", "Invalid length.");
    left = room.size();
    // 65535 octets of envelope content exactly fit.
    uint8_t* end =
        CASN1().snmp_build_var_op(room.data(), name, &count, 0x04, 0xFFF8, big.data(), &left);
    EXPECT_EQ(end - room.data(), 4 + 0xFFFF);
    EXPECT_EQ(room[2], 0xFF);
    EXPECT_EQ(room[3], 0xFF);
}

TEST(CASN1BuildVarOp, WritesTheOtherTagsWithTheirPrimitives) {
    const uint32_t name[] = {1, 3, 6, 1};
    const uint64_t count = 4;
    struct Case {
        uint8_t tag;
        Bytes raw;
        const char* octets;
    };
    const float one = 1.0f;
    const double dOne = 1.0;
    const uint32_t pair[2] = {0, 5};
    Bytes f(4), d(8), p(8);
    std::memcpy(f.data(), &one, 4);
    std::memcpy(d.data(), &dOne, 8);
    std::memcpy(p.data(), pair, 8);
    const Case cases[] = {
        {0x05, {}, "05 00 "},
        {0x80, {}, "80 00 "},
        {0x82, {}, "82 00 "},
        {0x03, {0x00, 0xFF}, "03 02 00 FF "},
        {0x44, {0x01}, "44 01 01 "},
        {0x45, {0x01}, "45 01 01 "},
        {0x46, p, "46 01 05 "},
        {0x76, p, "44 04 9F 76 01 05 "},
        {0x7B, p, "44 04 9F 7B 01 05 "},
        {0x7A, p, "44 04 9F 7A 01 05 "},
        {0x78, f, "44 07 9F 78 04 3F 80 00 00 "},
        {0x79, d, "44 0B 9F 79 08 3F F0 00 00 00 00 00 00 "},
    };
    for (const auto& c : cases) {
        Bytes buffer(64, 0xEE);
        uint64_t left = buffer.size();
        uint8_t* end = CASN1().snmp_build_var_op(buffer.data(), name, &count, c.tag, c.raw.size(),
                                                 c.raw.empty() ? nullptr : c.raw.data(), &left);
        buffer.resize(static_cast<size_t>(end - buffer.data()));
        EXPECT_EQ(valuePart(buffer), c.octets) << int(c.tag);
        EXPECT_EQ(left, 64 - buffer.size());
    }
    Bytes buffer(64);
    uint64_t left = buffer.size();
    const int32_t v = 1;
    expectFailure(
        [&] { CASN1().snmp_build_var_op(buffer.data(), name, &count, 0x02, 8, &v, &left); },
        "Failed to encode ASN.1 signed integer.",
        "Source type 'integer' has size is 8, should be 4.");
}

struct InputCase {
    const char* value; // the value's TLV
    const char* type;  // the binding's SNMP type after reading
    const char* variant;
};

const InputCase kInputs[] = {
    {"02 01 FF ", "integer", "integer/0/-1"},
    {"02 04 80 00 00 00 ", "integer", "integer/0/-2147483648"},
    {"41 05 00 80 00 00 00 ", "counter", "integer/0/2147483648"},
    {"42 01 05 ", "gauge", "integer/0/5"},
    {"42 05 00 FF FF FF FF ", "gauge", "integer/0/4294967295"},
    {"43 01 64 ", "timeticks", "uinteger/0/100"},
    {"47 01 05 ", "uinteger", "uinteger/0/5"},
    {"04 03 61 62 63 ", "string", "string/0/abc"},
    {"04 00 ", "string", "string/0/"},
    {"04 05 27 61 62 63 27 ", "string", "string/0/'abc'"}, // apostrophes are kept
    {"04 05 20 61 62 20 20 ", "string", "string/0/ ab  "},
    {"04 04 61 0A 0D 7F ", "string", "string/0/a\\n\\r\x7F"},
    {"04 05 61 5C 6E 22 62 ", "string", "string/0/a\\\\n\\\"b"},
    {"04 02 00 FF ", "byte_sequence", "byte sequence/0/00-FF"},
    {"04 03 61 09 62 ", "byte_sequence", "byte sequence/0/61-09-62"}, // a tab
    {"04 02 61 80 ", "byte_sequence", "byte sequence/0/61-80"},
    {"06 03 2B 06 01 ", "object_id", "string/0/1.3.6.1"},
    {"06 04 2B 84 80 00 ", "object_id", "string/0/1.3.0x10000"},
    {"40 04 0A 00 00 01 ", "ipaddress", "ip address/3/10.0.0.1"},
    {"40 10 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 05 ", "ipaddress",
     "ip address/4/2001:db8::5"},
};

TEST(CASN1Input, DecodesEachTagIntoItsVariant) {
    for (const auto& c : kInputs) {
        const Bytes octets = binding(c.value);
        CVarbind b;
        const uint8_t* end = CASN1().input(octets.data(), octets.size(), b);
        EXPECT_EQ(end, octets.data() + octets.size()) << c.value;
        EXPECT_EQ(b.oid().string(), "1.3.6.1") << c.value;
        EXPECT_EQ(b.type().string(), c.type) << c.value;
        EXPECT_EQ(describe(b.value()), c.variant) << c.value;
    }
}

TEST(CASN1Input, ReadsBindingsOneAfterAnother) {
    Bytes data = binding("02 01 07 ");
    const Bytes second = binding("04 01 78 ");
    data.insert(data.end(), second.begin(), second.end());
    CVarbind a, b;
    const uint8_t* next = CASN1().input(data.data(), data.size(), a);
    const uint8_t* end =
        CASN1().input(next, data.size() - static_cast<uint64_t>(next - data.data()), b);
    EXPECT_EQ(end, data.data() + data.size());
    EXPECT_EQ(a.string(), "1.3.6.1;integer=7");
    EXPECT_EQ(b.string(), "1.3.6.1;string=x");
}

TEST(CASN1Input, AcceptsEveryDefiniteLengthForm) {
    const Bytes octets = {0x30, 0x84, 0x00, 0x00, 0x00, 0x0B, 0x06, 0x81, 0x03,
                          0x2B, 0x06, 0x01, 0x02, 0x82, 0x00, 0x01, 0x05};
    CVarbind b;
    EXPECT_EQ(CASN1().input(octets.data(), octets.size(), b), octets.data() + octets.size());
    EXPECT_EQ(b.string(), "1.3.6.1;integer=5");
}

struct InputFailureCase {
    std::string octets;
    const char* message;
    const char* reason;
};

TEST(CASN1Input, Failures) {
    std::string longString = "04 82 04 01 ";
    for (int i = 0; i < 1025; ++i)
        longString += "61 ";
    std::string hundredOne = "06 64 2B ";
    for (int i = 0; i < 99; ++i)
        hundredOne += "01 ";
    const InputFailureCase cases[] = {
        {"05 00 ", "Cannot decode varbind.", "ASN variable type 'null' is not supported."},
        {"03 02 00 FF ", "Cannot decode varbind.",
         "ASN variable type 'bit_string' is not supported."},
        {"46 01 05 ", "Cannot decode varbind.", "ASN variable type 'counter64' is not supported."},
        {"44 07 9F 78 04 3F 80 00 00 ", "Cannot set snmp value type.",
         "Invalid or unknown value '120'."},
        {"07 00 ", "Cannot set snmp value type.", "Invalid or unknown value '7'."},
        {"02 05 00 00 00 00 01 ", "Failed to decode ASN.1 signed integer.",
         "ASN.1 integer length 5 is greater than target integer length 4."},
        {"40 05 01 02 03 04 05 ", "Illegal operation.",
         "Address length does not match any known address type."},
        {longString, "Failed to decode ASN.1 string.",
         "ASN.1 string length 1025 is larger than target buffer length 1024."},
        {hundredOne, "Failed to decode ASN.1 object id.", "OID is too long."},
    };
    for (const auto& c : cases) {
        Bytes value = fromHex(c.octets);
        // A long-form envelope so that any content length fits.
        Bytes octets = {0x30, 0x82, 0x00, 0x00, 0x06, 0x03, 0x2B, 0x06, 0x01};
        octets.insert(octets.end(), value.begin(), value.end());
        octets[2] = static_cast<uint8_t>((octets.size() - 4) >> 8);
        octets[3] = static_cast<uint8_t>(octets.size() - 4);
        CVarbind b;
        expectFailure([&] { CASN1().input(octets.data(), octets.size(), b); }, c.message, c.reason);
    }
}

TEST(CASN1Input, TheOidAndTypeAreSetBeforeAnUnsupportedValueFails) {
    const Bytes octets = binding("05 00 ");
    CVarbind b;
    expectFailure([&] { CASN1().input(octets.data(), octets.size(), b); }, "Cannot decode varbind.",
                  "ASN variable type 'null' is not supported.");
    EXPECT_EQ(b.oid().string(), "1.3.6.1");
    EXPECT_EQ(b.type().code(), 5);
}

TEST(CASN1Input, NamesOfAHundredEntriesPassAHundredAndOneFail) {
    for (int entries : {100, 101}) {
        Bytes octets = {0x30, 0x82, 0x00, 0x00, 0x06, static_cast<uint8_t>(entries - 1), 0x2B};
        for (int i = 2; i < entries; ++i)
            octets.push_back(0x01);
        octets.insert(octets.end(), {0x02, 0x01, 0x05});
        octets[3] = static_cast<uint8_t>(octets.size() - 4);
        CVarbind b;
        if (entries == 100) {
            CASN1().input(octets.data(), octets.size(), b);
            EXPECT_EQ(b.oid().size(), 100u);
        } else {
            expectFailure([&] { CASN1().input(octets.data(), octets.size(), b); },
                          "Failed to decode ASN.1 object id.", "OID is too long.");
        }
    }
}

TEST(CASN1ParseVarOp, DemandsASequenceAndAnObjectIdentifierName) {
    const Bytes notName = {0x30, 0x05, 0x02, 0x01, 0x05, 0x05, 0x00};
    uint32_t name[100];
    uint64_t count = 100, length = 0, remaining = notName.size();
    uint8_t tag = 0;
    const uint8_t* value = nullptr;
    expectFailure(
        [&] {
            CASN1().snmp_parse_var_op(notName.data(), name, &count, &tag, &length, &value,
                                      &remaining);
        },
        "Failed to decode SNMP variable binding.", "Unsupported type.");
    const Bytes notSequence = {0x31, 0x02, 0x05, 0x00};
    remaining = notSequence.size();
    expectFailure(
        [&] {
            CASN1().snmp_parse_var_op(notSequence.data(), name, &count, &tag, &length, &value,
                                      &remaining);
        },
        "Failed to decode ASN.1 header.", "Unexpected type.");
    const Bytes emptySequence = {0x30, 0x00};
    remaining = emptySequence.size();
    expectFailure(
        [&] {
            CASN1().snmp_parse_var_op(emptySequence.data(), name, &count, &tag, &length, &value,
                                      &remaining);
        },
        "Failed to decode ASN.1 object of type 'object_id'.", "Malformed buffer.");
}

TEST(CASN1ParseVarOp, LocatesTheValueAndReducesTheRemainingCount) {
    Bytes octets = binding("44 07 9F 78 04 3F 80 00 00 ");
    octets.insert(octets.end(), {0xAA, 0xBB}); // the next binding's octets
    uint32_t name[100];
    uint64_t count = 100, length = 0, remaining = octets.size();
    uint8_t tag = 0;
    const uint8_t* value = nullptr;
    const uint8_t* end =
        CASN1().snmp_parse_var_op(octets.data(), name, &count, &tag, &length, &value, &remaining);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(tag, 0x78);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(value, octets.data() + 9);
    EXPECT_EQ(end, octets.data() + octets.size() - 2);
    EXPECT_EQ(remaining, 2u);
}

// Every binding cut short fails cleanly; the exactly sized copies let a sanitizer build catch
// any read beyond the octets given.
TEST(CASN1Input, EveryCutBindingFailsCleanly) {
    for (const auto& c : kInputs) {
        const Bytes whole = binding(c.value);
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            const Bytes part(whole.begin(), whole.begin() + cut);
            CVarbind b;
            try {
                CASN1().input(part.data(), part.size(), b);
                ADD_FAILURE() << "no failure for " << hex(part);
            } catch (const qel::CException&) {
            }
        }
    }
}

// Decoding and encoding again gives the octets back, whatever the string octets hold.
TEST(CASN1RoundTrip, DecodedBindingsEncodeToTheSameOctets) {
    const char* values[] = {
        "02 01 FF ",
        "02 04 7F FF FF FF ",
        "41 05 00 80 00 00 00 ",
        "42 01 05 ",
        "43 05 00 FF FF FF FF ",
        "04 03 61 62 63 ",
        "04 00 ",
        "04 05 27 61 62 63 27 ",    // 'abc'
        "04 05 20 61 62 20 09 ",    // blanks and a tab: bytes
        "04 04 20 20 61 20 ",       // blanks
        "04 06 61 5C 6E 5C 5C 62 ", // a\n\\b with real backslashes
        "04 04 5C 78 34 31 ",       // \x41 as text
        "04 06 22 71 22 0D 0A 5C ", // quotes, CR LF, a trailing backslash
        "04 03 24 66 3D ",          // $f=
        "04 02 00 FF ",
        "04 01 09 ",
        "06 03 2B 06 01 ",
        "06 05 2B 84 80 80 00 ",
        "40 04 0A 00 00 01 ",
    };
    for (const char* v : values) {
        const Bytes octets = binding(v);
        CVarbind b;
        CASN1().input(octets.data(), octets.size(), b);
        EXPECT_EQ(hex(encode(b)), hex(octets)) << v << " read as " << b.string();
        // Through the binding's text form too.
        const CVarbind again(b.string());
        EXPECT_EQ(hex(encode(again)), hex(octets)) << v << " written as " << b.string();
    }
}

TEST(CASN1RoundTrip, EveryPrintableOctetStringSurvivesTextAndBer) {
    std::string all;
    for (int c = 0x20; c < 0x80; ++c)
        all += static_cast<char>(c);
    all += "\r\n";
    const Bytes raw = encode(make(
        "byte_sequence",
        CVariant(qel::CHexStore(reinterpret_cast<const unsigned char*>(all.data()), all.size()))));
    CVarbind decoded;
    CASN1().input(raw.data(), raw.size(), decoded);
    EXPECT_EQ(decoded.type().string(), "string");
    EXPECT_EQ(hex(encode(decoded)), hex(raw));
    EXPECT_EQ(hex(encode(CVarbind(decoded.string()))), hex(raw));
}

} // namespace
