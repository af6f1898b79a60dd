// class_a/standard/tests/CVariantTest.cpp
#include "class_a/standard/CVariant.h"

#include "class_a/standard/tests/CVariantTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace qel;

namespace {

using qel::CEndpoint;
using qel::CHexStore;
using qel::CIPAddress;
using qel::CTimeT;
using qel::CVariant;
using namespace qel::test;

const char* const kConstClass = "qel::CVariant const*";

struct Made {
    CVariant value;
    std::string expected;
};

TEST(CVariantConstruction, EachKindWithItsTypeAndSubtype) {
    const std::vector<Made> kCases = {
        {CVariant(), "unknown/0/"},
        {I(-5), "integer/0/-5"},
        {U(UINT64_MAX), "uinteger/0/18446744073709551615"},
        {B(true), "boolean/0/true"},
        {Tm(86400), "time/0/86400"},
        {H("0A-FF"), "byte sequence/0/0A-FF"},
        {A("10.0.0.1"), "ip address/3/10.0.0.1"},
        {A("2001:db8::1"), "ip address/4/2001:db8::1"},
        {Unset(), "ip address/0/unset"},
        {E("10.0.0.1:67"), "ip endpoint/3/10.0.0.1:67"},
        {E("[2001:db8::1]:547"), "ip endpoint/4/[2001:db8::1]:547"},
        // The members' defaults under a bare type.
        {CVariant(CVariantType(1)), "ip address/0/unset"},
        {CVariant(CVariantType(2)), "boolean/0/false"},
        {CVariant(CVariantType(3)), "time/0/0"},
        {CVariant(CVariantType(4)), "string/0/"},
        {CVariant(CVariantType(5)), "byte sequence/0/"},
        {CVariant(CVariantType(6)), "integer/0/0"},
        {CVariant(CVariantType(8)), "uinteger/0/0"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(describe(c.value), c.expected) << c.expected;
}

TEST(CVariantConstruction, CopyTakesEveryMember) {
    CVariant original = I(42);
    original.setType(4);
    original = std::string("ignored"); // type 4: the text member
    original.setType(6);
    const CVariant copy(original);
    EXPECT_EQ(copy.integer(), 42);
    CVariant retyped(copy);
    retyped.setType(4);
    EXPECT_EQ(retyped.string(), "ignored");
}

TEST(CVariantConstruction, InvalidTypeCodeIsRefused) {
    expectFailure([] { CVariant v{CVariantType(9)}; }, "Cannot set variant data type from value 9.",
                  "Illegal value.");
    CVariant v = I(1);
    expectFailure([&] { v.setType(9); }, "Cannot set variant data type from value 9.",
                  "Illegal value.");
    EXPECT_EQ(v.type().value(), 6);
}

struct TextCase {
    int type;
    std::string text;
    std::string expected;
};

TEST(CVariantText, ConstructorReadsTheTextUnderItsType) {
    // A string keeps the text exactly.
    EXPECT_EQ(describe(CVariant(CVariantType(4), " 'a\" ' \t")), "string/0/ 'a\" ' \t");
    const TextCase kRead[] = {
        // An unsigned text gives uinteger even where integer was asked.
        {6, " 42 ", "uinteger/0/42"},
        {6, "'-42'", "integer/0/-42"},
        {0, "10.0.0.1", "ip address/3/10.0.0.1"},
        {0, " 'true' ", "boolean/0/true"},
        {2, "FALSE", "boolean/0/false"},
        {1, "[::1]", "ip address/4/::1"},
        {7, "10.0.0.1:80", "ip endpoint/0/10.0.0.1:80"},
        {5, "'01-02'", "byte sequence/0/01-02"},
    };
    for (const auto& c : kRead) {
        try {
            EXPECT_EQ(describe(CVariant(CVariantType(c.type), c.text)), c.expected)
                << c.type << " \"" << c.text << '"';
        } catch (qel::CException& e) {
            ADD_FAILURE() << c.type << " \"" << c.text << "\": " << e.text();
        }
    }
}

TEST(CVariantText, TrimStepsRunOnceEachInTheirOrder) {
    const TextCase kCases[] = {
        {4, "  'abc'  ", "string/0/abc"},
        // The blank step ran before the tab step uncovered this blank.
        {4, "\t x", "string/0/ x"},
        {4, " \tx", "string/0/x"},
        {4, "x \t", "string/0/x "},
        {4, "x\t ", "string/0/x"},
        {4, "'' x ''", "string/0/ x "},
        {4, "\"q\"", "string/0/q"},
        {4, "' \"q\" '", "string/0/ \"q\" "},
        {4, "''", "string/0/"},
        {0, "\t x", "string/0/ x"},
        {0, "'5'", "uinteger/0/5"},
        {0, "\t'-5'\t", "integer/0/-5"},
    };
    for (const auto& c : kCases) {
        CVariant v{CVariantType(c.type)};
        v = c.text;
        EXPECT_EQ(describe(v), c.expected) << c.type << " \"" << c.text << '"';
    }
}

TEST(CVariantText, AssignmentReadsUnderTheCurrentType) {
    CVariant v = I(1); // an integer variant requires integer texts
    v = "-9";
    EXPECT_EQ(describe(v), "integer/0/-9");
    v = "9"; // the sign decides
    EXPECT_EQ(describe(v), "uinteger/0/9");
    const auto e = expectFailure([&] { v = "ten"; }, "Cannot assign variant from text.",
                                 "Value 'ten' is not an integer.");
    EXPECT_EQ(e.method(), "CVariant::_require");
    EXPECT_EQ(describe(v), "uinteger/0/9");

    CVariant unknown;
    unknown = "true";
    EXPECT_EQ(describe(unknown), "boolean/0/true");
    CVariant empty;
    expectFailure([&] { empty = "  ''  "; }, "Cannot interpret variant.",
                  "Type cannot be deduced from an empty value.");
    CVariant text{CVariantType(4)};
    text = std::string("  ");
    EXPECT_EQ(describe(text), "string/0/");
    expectFailure([] { CVariant b(CVariantType(2), "yes"); }, "Cannot assign variant from text.",
                  "Value 'yes' is not a boolean value.");
}

TEST(CVariantAssignment, EachKindSetsItsTypeAndSubtype) {
    CVariant v = withSubtype(S("x"), 1);
    v = CIPAddress("::1");
    EXPECT_EQ(describe(v), "ip address/4/::1");
    v = CIPAddress(CIPAddress::UNKNOWN);
    EXPECT_EQ(describe(v), "ip address/0/unset");
    v = CEndpoint(std::string("[::1]:53")); // unlike the constructor: subtype 0
    EXPECT_EQ(describe(v), "ip endpoint/0/[::1]:53");
    v = withSubtype(v, 4);
    v = CHexStore(std::string("01"));
    EXPECT_EQ(describe(v), "byte sequence/0/01");
    v = withSubtype(v, 4);
    v = true;
    EXPECT_EQ(describe(v), "boolean/0/true");
    v = withSubtype(v, 4);
    v = CTimeT(7);
    EXPECT_EQ(describe(v), "time/0/7");
    v = withSubtype(v, 4);
    v = int64_t{-3};
    EXPECT_EQ(describe(v), "integer/0/-3");
    v = withSubtype(v, 4);
    v = uint64_t{3};
    EXPECT_EQ(describe(v), "uinteger/0/3");
    const CVariant other = A("10.0.0.1");
    v = other;
    EXPECT_EQ(describe(v), "ip address/3/10.0.0.1");
}

TEST(CVariantAssignment, ClearResetsEveryMember) {
    CVariant v = withSubtype(E("10.0.0.1:80"), 3);
    v = CIPAddress("10.0.0.2");
    v = CHexStore(std::string("01-02"));
    v.setType(4);
    v = std::string("'keep'");
    v = int64_t{5};
    v = uint64_t{6};
    v = true;
    v = CTimeT(9);
    v.clear();
    EXPECT_EQ(describe(v), "unknown/0/");
    EXPECT_FALSE(v.isValid());
    const std::pair<int, const char*> kMembers[] = {
        {1, "ip address/0/unset"},
        {2, "boolean/0/false"},
        {3, "time/0/0"},
        {4, "string/0/"},
        {5, "byte sequence/0/"},
        {6, "integer/0/0"},
        {7, "ip endpoint/0/0.0.0.0:0"},
        {8, "uinteger/0/0"},
    };
    for (const auto& [type, expected] : kMembers) {
        CVariant retyped(v);
        retyped.setType(static_cast<unsigned char>(type));
        EXPECT_EQ(describe(retyped), expected) << type;
    }
}

TEST(CVariantCodes, SetTypeChangesOnlyTheCode) {
    CVariant v = S("12");
    v.setType(6);
    EXPECT_EQ(v.integer(), 0); // the integer member, not the text read
    v.setType(4);
    EXPECT_EQ(v.string(), "12");
    v.setSubtype(200);
    EXPECT_EQ(v.subtype().value(), 200);
    EXPECT_TRUE(v.isKnown());
    EXPECT_TRUE(v.isValid());
    EXPECT_FALSE(CVariant().isKnown());
}

// ---------------------------------------------------------------------------------------------
// Typed reads convert a copy.

TEST(CVariantReads, ReadOfAnotherKindLeavesTheVariant) {
    const CVariant text = S("12");
    EXPECT_EQ(text.integer(), 12);
    EXPECT_EQ(text.uinteger(), 12u);
    EXPECT_TRUE(text.boolean());
    EXPECT_EQ(text.hexstore().string(), "31-32");
    EXPECT_EQ(text.time().value(), 0);
    EXPECT_EQ(describe(text), "string/0/12");
    const CVariant number = I(-2);
    EXPECT_EQ(number.string(), "-2");
    EXPECT_EQ(number.uinteger(), UINT64_MAX - 1);
    EXPECT_FALSE(number.boolean());
    EXPECT_EQ(number.time().value(), -2);
    EXPECT_EQ(describe(number), "integer/0/-2");
    EXPECT_EQ(S("10.0.0.1:80").endpoint().string(), "10.0.0.1:80");
    EXPECT_EQ(H("0A-00-00-01").string(":"), "0A:00:00:01");
    EXPECT_EQ(H("0A-00-00-01").string(), "0A-00-00-01");
}

TEST(CVariantReads, FailedReadLeavesTheVariant) {
    const CVariant v = S("abc");
    expectFailure([&] { v.integer(); }, "Cannot convert variant value 'abc' to type 'integer'.",
                  "Value is not an integer.");
    EXPECT_EQ(describe(v), "string/0/abc");
    const CVariant endpoint = E("10.0.0.1:80");
    expectFailure([&] { endpoint.boolean(); },
                  "Cannot convert from type 'ip endpoint' to 'boolean'.", "Invalid conversion.");
}

struct AddressRead {
    CVariant value;
    int target;
    bool asStored;
    std::string expected;
};

TEST(CVariantReads, IPAddressMapsToTheTargetFamily) {
    const std::vector<AddressRead> kCases = {
        {A("10.0.0.1"), 4, false, "::ffff:10.0.0.1"},
        {A("10.0.0.1"), 4, true, "10.0.0.1"},
        {A("10.0.0.1"), 3, false, "10.0.0.1"},
        {A("10.0.0.1"), 0, true, "10.0.0.1"},
        {A("::ffff:10.0.0.1"), 3, false, "10.0.0.1"},
        {withSubtype(A("10.0.0.1"), 0), 0, false, "10.0.0.1"},
        {S("10.0.0.1"), 3, false, "10.0.0.1"},
        {S("10.0.0.1"), 4, false, "::ffff:10.0.0.1"},
        {S("::1"), 4, true, "::1"},
        {I(3232235777), 3, false, "192.168.1.1"},
        {U(1), 4, false, "::1"},
        {H("0A-00-00-01"), 3, false, "10.0.0.1"},
        {E("10.0.0.1:80"), 4, false, "::ffff:10.0.0.1"},
    };
    for (const auto& c : kCases) {
        const std::string input = describe(c.value) + " target " + std::to_string(c.target) +
                                  (c.asStored ? " as stored" : "");
        try {
            EXPECT_EQ(c.value.ipaddress(c.target, c.asStored).string(), c.expected) << input;
        } catch (qel::CException& e) {
            ADD_FAILURE() << input << ": " << e.text();
        }
    }
}

TEST(CVariantReads, IPAddressFailures) {
    const CVariant text = S("10.0.0.1");
    const auto e = expectFailure([&] { text.ipaddress(0, false); },
                                 "Cannot convert variant '10.0.0.1' (type 'string') to an ip "
                                 "address.",
                                 "No explicit target address family specified.");
    EXPECT_EQ(e.method(), "CVariant::ipaddress");
    EXPECT_EQ(e.className(), kConstClass);
    EXPECT_EQ(e.object(), &text);
    expectFailure([] { I(1).ipaddress(2, false); },
                  "Cannot convert variant '1' (type 'integer') to an ip address.",
                  "No explicit target address family specified.");
    expectFailure([] { A("10.0.0.1").ipaddress(0, false); },
                  "Cannot determine ip address type from variant subtype.",
                  "Variant subtype does not map to an ip address type.");
    expectFailure([] { A("::1").ipaddress(3, false); }, "Cannot map address ::1 to ipv4.",
                  "Address is not a v6-mapped-v4 address.");
}

TEST(CVariantReads, IPAddressOfBytesFollowsTheByteCount) {
    // The converted copy is read as stored, so the byte count decides the family.
    EXPECT_EQ(H("00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-01").ipaddress(3, false).string(),
              "::1");
    EXPECT_EQ(H("0A-00-00-01").ipaddress(4, false).string(), "10.0.0.1");
}

// ---------------------------------------------------------------------------------------------
// Raw value

std::vector<unsigned char> rawOf(const CVariant& v) {
    const unsigned char* data = v.raw_data();
    const size_t n = v.raw_len();
    return data == nullptr ? std::vector<unsigned char>()
                           : std::vector<unsigned char>(data, data + n);
}

std::vector<unsigned char> bytesOf(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    return std::vector<unsigned char>(b, b + n);
}

TEST(CVariantRaw, BytesOfEachKind) {
    const int64_t seconds = 86400, negative = -2;
    const uint64_t big = 0x0102030405060708;
    EXPECT_EQ(rawOf(B(true)), (std::vector<unsigned char>{1}));
    EXPECT_EQ(rawOf(B(false)), (std::vector<unsigned char>{0}));
    EXPECT_EQ(rawOf(Tm(seconds)), bytesOf(&seconds, 8));
    EXPECT_EQ(rawOf(I(negative)), bytesOf(&negative, 8));
    EXPECT_EQ(rawOf(U(big)), bytesOf(&big, 8));
    // Little-endian target: the lowest byte first.
    EXPECT_EQ(rawOf(U(big)).front(), 0x08);
    EXPECT_EQ(rawOf(S("abc")), (std::vector<unsigned char>{'a', 'b', 'c'}));
    EXPECT_EQ(S("").raw_len(), 0u);
    EXPECT_EQ(rawOf(H("01-FE")), (std::vector<unsigned char>{0x01, 0xFE}));
    EXPECT_EQ(H("").raw_data(), nullptr);
    EXPECT_EQ(H("").raw_len(), 0u);
    EXPECT_EQ(rawOf(A("10.0.0.1")), (std::vector<unsigned char>{10, 0, 0, 1}));
    EXPECT_EQ(A("::1").raw_len(), 16u);
    EXPECT_EQ(rawOf(A("::1")).back(), 1);
    EXPECT_EQ(Unset().raw_len(), 0u);
}

TEST(CVariantRaw, EndpointIsItsSocketAddress) {
    const CVariant v4 = E("10.0.0.1:80");
    ASSERT_EQ(v4.raw_len(), sizeof(sockaddr_in));
    sockaddr_in in{};
    std::memcpy(&in, v4.raw_data(), sizeof in);
    EXPECT_EQ(in.sin_family, AF_INET);
    EXPECT_EQ(in.sin_port, htons(80));
    EXPECT_EQ(in.sin_addr.s_addr, htonl(0x0A000001));
    const CVariant v6 = E("[::1]:547");
    ASSERT_EQ(v6.raw_len(), sizeof(sockaddr_in6));
    EXPECT_EQ(v6.raw_len(), 28u);
    sockaddr_in6 in6{};
    std::memcpy(&in6, v6.raw_data(), sizeof in6);
    EXPECT_EQ(in6.sin6_family, AF_INET6);
    EXPECT_EQ(in6.sin6_port, htons(547));
    EXPECT_EQ(in6.sin6_addr.s6_addr[15], 1);
}

TEST(CVariantRaw, UnknownAndUnsetHaveNoBytes) {
    const CVariant unknown;
    auto e = expectFailure([&] { unknown.raw_len(); }, "Cannot retrieve variant raw length.",
                           "Unknown variant type 'unknown'.");
    EXPECT_EQ(e.method(), "CVariant::raw_len");
    EXPECT_EQ(e.className(), kConstClass);
    EXPECT_EQ(e.object(), &unknown);
    e = expectFailure([&] { unknown.raw_data(); }, "Cannot retrieve variant raw data.",
                      "Unknown variant type 'unknown'.");
    EXPECT_EQ(e.method(), "CVariant::raw_data");
    expectFailure([] { Unset().raw_data(); }, "Illegal operation.",
                  "Unknown address types cannot provide raw address values.");
}

} // namespace
