// class_a/standard/tests/CVariantConversionTest.cpp
#include "class_a/standard/CVariantConversion.h"

#include "class_a/standard/CVariant.h"
#include "class_a/standard/tests/CVariantTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace qel;

// Address numbers come from Python's ipaddress module (int(ip_address(...))), dates from
// Python's time.asctime(time.gmtime(n)) with the day of the month zero-padded, and the string
// to number readings from glibc's sscanf with "%lli" / "%llu".

namespace {

using qel::CEndpoint;
using qel::CHexStore;
using qel::CIPAddress;
using qel::CTimeT;
using qel::CVariant;
using qel::CVariantConversion;
using qel::CVariantSubType;
using namespace qel::test;

std::string cell(const CVariant& source, int target, int subtype, const char* hint = nullptr) {
    return describe(source) + " -> " + CVariantType(target).string() + "/" +
           std::to_string(subtype) + (hint ? std::string(" hint '") + hint + "'" : "");
}

// ---------------------------------------------------------------------------------------------
// The table: which pairs convert, which leave the variant alone, which are refused.

// Rows source 0..8, columns target 0..8: U unchanged, C converted, R refused.
const char* const kMatrix[9] = {
    "URCRCRRRR", // unknown
    "RCCRCCCCC", // ip address
    "RRURCCCRC", // boolean
    "RRCUCCCRC", // time
    "RCCCUCCCC", // string
    "RCCCCUCRC", // byte sequence
    "RCCCCCURC", // integer
    "RCRRCRRUR", // ip endpoint
    "RCCCCCCRU", // uinteger
};

// A value of each kind that every converted cell of its row accepts.
CVariant sample(int source, int target) {
    switch (source) {
    case 1:
        return A("10.0.0.1");
    case 2:
        return B(true);
    case 3:
        return Tm(86400);
    case 4:
        return S("10.0.0.1");
    case 5:
        return target == 3 || target == 6 || target == 8 ? H("00-00-00-00-00-01-51-80")
                                                         : H("0A-00-00-01");
    case 6:
        return I(167772161);
    case 7:
        return E("10.0.0.1:80");
    case 8:
        return U(167772161);
    default:
        return CVariant();
    }
}

TEST(CVariantConversionTable, CountsOfTheThreeKindsOfCell) {
    int unchanged = 0, converted = 0, refused = 0;
    for (const char* row : kMatrix)
        for (int t = 0; t < 9; ++t)
            (row[t] == 'U' ? unchanged : row[t] == 'C' ? converted : refused) += 1;
    EXPECT_EQ(unchanged, 8);
    EXPECT_EQ(converted, 45);
    EXPECT_EQ(refused, 28);
}

TEST(CVariantConversionTable, EveryCellBehavesAsItsKind) {
    for (int s = 0; s < 9; ++s) {
        for (int t = 0; t < 9; ++t) {
            CVariant v = sample(s, t);
            // Unchanged cells must ignore the subtype too; an address only maps for a subtype.
            const int subtype = t == 1 ? 4 : s == t ? 2 : 0;
            const std::string input = cell(v, t, subtype);
            const std::string before = describe(v);
            switch (kMatrix[s][t]) {
            case 'U':
                CVariantConversion::convert(v, t, subtype, nullptr);
                EXPECT_EQ(describe(v), before) << input;
                break;
            case 'C':
                CVariantConversion::convert(v, t, subtype, nullptr);
                EXPECT_EQ(v.type().value(), t) << input;
                break;
            default: {
                const std::string message = "Cannot convert from type '" +
                                            CVariantType(s).string() + "' to '" +
                                            CVariantType(t).string() + "'.";
                const auto e =
                    expectFailure([&] { CVariantConversion::convert(v, t, subtype, nullptr); },
                                  message, "Invalid conversion.");
                EXPECT_EQ(e.method(), "CVariantConversion::_forbiddenConversion") << input;
                EXPECT_EQ(e.className(), "static") << input;
                EXPECT_EQ(e.module(), "standard") << input;
                EXPECT_EQ(e.severity(), 4) << input;
                EXPECT_EQ(describe(v), before) << input;
            }
            }
        }
    }
}

TEST(CVariantConversionTable, RefusalNamesBothTypes) {
    CVariant unknown;
    expectFailure([&] { unknown.convertTo(6, 0); },
                  "Cannot convert from type 'unknown' to 'integer'.", "Invalid conversion.");
    CVariant endpoint = E("10.0.0.1:80");
    expectFailure([&] { endpoint.convertTo(2, 0); },
                  "Cannot convert from type 'ip endpoint' to 'boolean'.", "Invalid conversion.");
}

// ---------------------------------------------------------------------------------------------
// The converted cells, value by value.

struct Rule {
    CVariant source;
    int target;
    int subtype;
    const char* hint;
    std::string expected;
};

void checkRules(const std::vector<Rule>& rules) {
    for (const auto& r : rules) {
        CVariant v = r.source;
        const std::string input = cell(r.source, r.target, r.subtype, r.hint);
        try {
            CVariantConversion::convert(v, r.target, r.subtype, r.hint);
            EXPECT_EQ(describe(v), r.expected) << input;
        } catch (qel::CException& e) {
            ADD_FAILURE() << input << ": " << e.text();
        }
    }
}

TEST(CVariantConversionRules, FromUnknownBooleanAndTime) {
    checkRules({
        {CVariant(), 2, 0, nullptr, "boolean/0/false"},
        {CVariant(), 4, 0, nullptr, "string/0/"},
        {B(true), 4, 0, nullptr, "string/0/true"},
        {B(false), 4, 0, nullptr, "string/0/false"},
        {B(true), 5, 0, nullptr, "byte sequence/0/01"},
        {B(false), 5, 0, nullptr, "byte sequence/0/00"},
        {B(true), 6, 0, nullptr, "integer/0/1"},
        {B(false), 6, 0, nullptr, "integer/0/0"},
        {B(true), 8, 0, nullptr, "uinteger/0/1"},
        {Tm(0), 2, 0, nullptr, "boolean/0/false"},
        {Tm(5), 2, 0, nullptr, "boolean/0/true"},
        {Tm(-1), 2, 0, nullptr, "boolean/0/true"},
        {Tm(0), 4, 0, nullptr, "string/0/Thu Jan 01 00:00:00 1970"},
        {Tm(86400), 4, 0, nullptr, "string/0/Fri Jan 02 00:00:00 1970"},
        {Tm(1700000000), 4, 0, nullptr, "string/0/Tue Nov 14 22:13:20 2023"},
        {Tm(86400), 5, 0, nullptr, "byte sequence/0/00-00-00-00-00-01-51-80"},
        {Tm(-1), 5, 0, nullptr, "byte sequence/0/FF-FF-FF-FF-FF-FF-FF-FF"},
        {Tm(86400), 6, 0, nullptr, "integer/0/86400"},
        {Tm(-1), 6, 0, nullptr, "integer/0/-1"},
        {Tm(-1), 8, 0, nullptr, "uinteger/0/18446744073709551615"},
    });
}

TEST(CVariantConversionRules, FromIPAddress) {
    checkRules({
        // To an address: subtype 0 and the same family change nothing, not even the subtype.
        {A("10.0.0.1"), 1, 0, nullptr, "ip address/3/10.0.0.1"},
        {withSubtype(A("10.0.0.1"), 0), 1, 3, nullptr, "ip address/0/10.0.0.1"},
        {withSubtype(A("10.0.0.1"), 0), 1, 4, nullptr, "ip address/4/::ffff:10.0.0.1"},
        {A("10.0.0.1"), 1, 4, nullptr, "ip address/4/::ffff:10.0.0.1"},
        {A("::ffff:10.0.0.1"), 1, 3, nullptr, "ip address/3/10.0.0.1"},
        {Unset(), 2, 0, nullptr, "boolean/0/false"},
        {A("10.0.0.1"), 2, 0, nullptr, "boolean/0/true"},
        {A("0.0.0.0"), 2, 0, nullptr, "boolean/0/true"},
        {A("::"), 2, 0, nullptr, "boolean/0/true"},
        {A("10.0.0.1"), 4, 0, nullptr, "string/0/10.0.0.1"},
        {A("2001:DB8::1"), 4, 0, "x", "string/0/2001:db8::1"},
        {A("10.0.0.1"), 5, 0, nullptr, "byte sequence/0/0A-00-00-01"},
        {A("::1"), 5, 0, nullptr,
         "byte sequence/0/00-00-00-00-00-00-00-00-00-00-00-00-00-00-00-01"},
        {A("10.0.0.1"), 6, 0, nullptr, "integer/0/167772161"},
        {A("255.255.255.255"), 6, 0, nullptr, "integer/0/4294967295"},
        {Unset(), 6, 0, nullptr, "integer/0/0"},
        {A("::1"), 6, 0, nullptr, "integer/0/1"},
        // Exact where a double would round: 2^53 + 1 and 2^63 - 1.
        {A("::20:0:0:1"), 6, 0, nullptr, "integer/0/9007199254740993"},
        {A("::7fff:ffff:ffff:ffff"), 6, 0, nullptr, "integer/0/9223372036854775807"},
        {A("10.0.0.1"), 8, 0, nullptr, "uinteger/0/167772161"},
        {Unset(), 8, 0, nullptr, "uinteger/0/0"},
        {A("::8000:0:0:0"), 8, 0, nullptr, "uinteger/0/9223372036854775808"},
        {A("::ffff:ffff:ffff:ffff"), 8, 0, nullptr, "uinteger/0/18446744073709551615"},
        {A("10.0.0.1"), 7, 0, nullptr, "ip endpoint/0/10.0.0.1:0"},
        {A("2001:db8::1"), 7, 0, nullptr, "ip endpoint/0/[2001:db8::1]:0"},
    });
}

TEST(CVariantConversionRules, FromString) {
    checkRules({
        {S("10.0.0.1"), 1, 0, nullptr, "ip address/0/10.0.0.1"},
        {S("10.0.0.1"), 1, 3, nullptr, "ip address/3/10.0.0.1"},
        {S("10.0.0.1"), 1, 4, nullptr, "ip address/4/::ffff:10.0.0.1"},
        {S("::ffff:10.0.0.1"), 1, 3, nullptr, "ip address/3/10.0.0.1"},
        {S("2001:db8::1"), 1, 4, nullptr, "ip address/4/2001:db8::1"},
        // Only the empty text and "false" in any case are false.
        {S(""), 2, 0, nullptr, "boolean/0/false"},
        {S("FALSE"), 2, 0, nullptr, "boolean/0/false"},
        {S("fAlSe"), 2, 0, nullptr, "boolean/0/false"},
        {S("0"), 2, 0, nullptr, "boolean/0/true"},
        {S("no"), 2, 0, nullptr, "boolean/0/true"},
        {S("yes"), 2, 0, nullptr, "boolean/0/true"},
        {S("false "), 2, 0, nullptr, "boolean/0/true"},
        {S(std::string("false\0x", 7)), 2, 0, nullptr, "boolean/0/true"},
        {S("Thu Jan 01 00:01:40 1970"), 3, 0, nullptr, "time/0/100"},
        {S("no date"), 3, 0, nullptr, "time/0/0"},
        {S("AB"), 5, 0, nullptr, "byte sequence/0/41-42"},
        {S(""), 5, 0, nullptr, "byte sequence/0/"},
        {S("0x1F"), 6, 0, nullptr, "integer/0/31"},
        {S("010"), 6, 0, nullptr, "integer/0/8"},
        {S(" 42"), 6, 0, nullptr, "integer/0/42"},
        {S("\t\n42"), 6, 0, nullptr, "integer/0/42"},
        {S("12abc"), 6, 0, nullptr, "integer/0/12"},
        {S("-5"), 6, 0, nullptr, "integer/0/-5"},
        {S("+7"), 6, 0, nullptr, "integer/0/7"},
        {S("-0x10"), 6, 0, nullptr, "integer/0/-16"},
        {S("9223372036854775807"), 6, 0, nullptr, "integer/0/9223372036854775807"},
        {S("-9223372036854775808"), 6, 0, nullptr, "integer/0/-9223372036854775808"},
        {S("10.0.0.1"), 6, 0, nullptr, "integer/0/10"},
        {S("-1"), 8, 0, nullptr, "uinteger/0/18446744073709551615"},
        // "%llu" reads decimal digits only.
        {S("0x10"), 8, 0, nullptr, "uinteger/0/0"},
        {S("010"), 8, 0, nullptr, "uinteger/0/10"},
        {S("18446744073709551615"), 8, 0, nullptr, "uinteger/0/18446744073709551615"},
        {S("10.0.0.1:80"), 7, 0, nullptr, "ip endpoint/0/10.0.0.1:80"},
        {S("[::1]:53"), 7, 0, nullptr, "ip endpoint/0/[::1]:53"},
    });
}

TEST(CVariantConversionRules, FromByteSequence) {
    checkRules({
        // The address takes its subtype from the byte count, whatever was asked.
        {H("0A-00-00-01"), 1, 0, nullptr, "ip address/3/10.0.0.1"},
        {H("0A-00-00-01"), 1, 4, nullptr, "ip address/3/10.0.0.1"},
        {H("20-01-0D-B8-00-00-00-00-00-00-00-00-00-00-00-01"), 1, 3, nullptr,
         "ip address/4/2001:db8::1"},
        {H(""), 2, 0, nullptr, "boolean/0/false"},
        {H("00"), 2, 0, nullptr, "boolean/0/true"},
        {H("00-00-00-00-00-01-51-80"), 3, 0, nullptr, "time/0/86400"},
        {H("FF-FF-FF-FF-FF-FF-FF-FF"), 3, 0, nullptr, "time/0/-1"},
        {H("0A-00-00-01"), 4, 0, nullptr, "string/0/0A-00-00-01"},
        {H("0A-00-00-01"), 4, 0, ":", "string/0/0A:00:00:01"},
        {H("0A-00-00-01"), 4, 0, "", "string/0/0A000001"},
        {H(""), 6, 0, nullptr, "integer/0/0"},
        {H("FF"), 6, 0, nullptr, "integer/0/255"},
        {H("01-02"), 6, 0, nullptr, "integer/0/258"},
        {H("01-02-03-04-05-06-07"), 6, 0, nullptr, "integer/0/283686952306183"},
        {H("FF-FF-FF-FF-FF-FF-FF-FF"), 6, 0, nullptr, "integer/0/-1"},
        {H("80-00-00-00-00-00-00-00"), 6, 0, nullptr, "integer/0/-9223372036854775808"},
        {H(""), 8, 0, nullptr, "uinteger/0/0"},
        {H("01-02"), 8, 0, nullptr, "uinteger/0/258"},
        {H("FF-FF-FF-FF-FF-FF-FF-FF"), 8, 0, nullptr, "uinteger/0/18446744073709551615"},
    });
}

TEST(CVariantConversionRules, FromInteger) {
    checkRules({
        {I(3232235777), 1, 3, nullptr, "ip address/3/192.168.1.1"},
        {I(3232235777), 1, 4, nullptr, "ip address/4/::c0a8:101"},
        // IPv4 keeps the low 32 bits.
        {I(-1), 1, 3, nullptr, "ip address/3/255.255.255.255"},
        {I(0x100000001), 1, 3, nullptr, "ip address/3/0.0.0.1"},
        // IPv6 takes the whole value.
        {I(0x1000000000000), 1, 4, nullptr, "ip address/4/::1:0:0:0"},
        {I(INT64_MAX), 1, 4, nullptr, "ip address/4/::7fff:ffff:ffff:ffff"},
        {I(5), 2, 0, nullptr, "boolean/0/true"},
        {I(0), 2, 0, nullptr, "boolean/0/false"},
        {I(-5), 2, 0, nullptr, "boolean/0/false"},
        {I(86400), 3, 0, nullptr, "time/0/86400"},
        {I(-1), 3, 0, nullptr, "time/0/-1"},
        {I(-5), 4, 0, nullptr, "string/0/-5"},
        {I(INT64_MIN), 4, 0, nullptr, "string/0/-9223372036854775808"},
        {I(0), 5, 0, nullptr, "byte sequence/0/00"},
        {I(255), 5, 0, nullptr, "byte sequence/0/FF"},
        {I(256), 5, 0, nullptr, "byte sequence/0/01-00"},
        {I(0xFFFF), 5, 0, nullptr, "byte sequence/0/FF-FF"},
        {I(0x10000), 5, 0, nullptr, "byte sequence/0/01-00-00"},
        {I(0xFFFFFFFF), 5, 0, nullptr, "byte sequence/0/FF-FF-FF-FF"},
        {I(0x100000000), 5, 0, nullptr, "byte sequence/0/01-00-00-00-00"},
        {I(0x10000000000), 5, 0, nullptr, "byte sequence/0/01-00-00-00-00-00"},
        {I(0xFFFFFFFFFFFF), 5, 0, nullptr, "byte sequence/0/FF-FF-FF-FF-FF-FF"},
        {I(0x1000000000000), 5, 0, nullptr, "byte sequence/0/00-01-00-00-00-00-00-00"},
        {I(-1), 5, 0, nullptr, "byte sequence/0/FF-FF-FF-FF-FF-FF-FF-FF"},
        {I(-1), 8, 0, nullptr, "uinteger/0/18446744073709551615"},
    });
}

TEST(CVariantConversionRules, FromUIntegerAndEndpoint) {
    checkRules({
        {U(3232235777), 1, 3, nullptr, "ip address/3/192.168.1.1"},
        {U(UINT64_MAX), 1, 4, nullptr, "ip address/4/::ffff:ffff:ffff:ffff"},
        {U(5), 2, 0, nullptr, "boolean/0/true"},
        {U(0), 2, 0, nullptr, "boolean/0/false"},
        {U(UINT64_MAX), 3, 0, nullptr, "time/0/-1"},
        {U(UINT64_MAX), 4, 0, nullptr, "string/0/18446744073709551615"},
        {U(1), 5, 0, nullptr, "byte sequence/0/00-00-00-00-00-00-00-01"},
        {U(0), 5, 0, nullptr, "byte sequence/0/00-00-00-00-00-00-00-00"},
        {U(UINT64_MAX), 6, 0, nullptr, "integer/0/-1"},
        {E("10.0.0.1:80"), 1, 0, nullptr, "ip address/0/10.0.0.1"},
        {E("10.0.0.1:80"), 1, 3, nullptr, "ip address/3/10.0.0.1"},
        {E("10.0.0.1:80"), 1, 4, nullptr, "ip address/4/::ffff:10.0.0.1"},
        {E("[::ffff:10.0.0.1]:80"), 1, 3, nullptr, "ip address/3/10.0.0.1"},
        {E("10.0.0.1:80"), 4, 0, "x", "string/0/10.0.0.1:80"},
        {E("[2001:db8::1]:547"), 4, 0, nullptr, "string/0/[2001:db8::1]:547"},
    });
}

TEST(CVariantConversionRules, RoundTripsThroughBytesAndText) {
    for (int64_t seconds : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{1700000000}, INT64_MIN}) {
        CVariant v = Tm(seconds);
        v.convertTo(5, 0);
        EXPECT_EQ(v.hexstore().size(), 8u) << seconds;
        v.convertTo(3, 0);
        EXPECT_EQ(v.time().value(), seconds) << seconds;
    }
    for (const char* text :
         {"0.0.0.0", "10.0.0.1", "255.255.255.255", "::", "::1", "::7fff:ffff:ffff:ffff"}) {
        CVariant v = A(text);
        const CVariantSubType subtype = v.subtype();
        v.convertTo(6, 0);
        v.convertTo(1, subtype);
        EXPECT_EQ(describe(v), describe(A(text))) << text;
    }
}

TEST(CVariantConversionRules, SeparatorHintLeavesTheStoreAlone) {
    CVariant v = H("0A-00-00-01");
    EXPECT_EQ(v.string(":"), "0A:00:00:01");
    EXPECT_EQ(v.hexstore().string(), "0A-00-00-01");
    v.convertTo(4, 0, ":");
    EXPECT_EQ(v.string(), "0A:00:00:01");
    // The store member keeps its own separator under the new type.
    v.setType(5);
    EXPECT_EQ(v.hexstore().string(), "0A-00-00-01");
}

TEST(CVariantConversionRules, UnchangedCellKeepsADifferentSubtype) {
    CVariant v = withSubtype(S("$f"), 1);
    v.convertTo(4, 0);
    EXPECT_EQ(describe(v), "string/1/$f");
}

TEST(CVariantConversionRules, ConversionKeepsTheSourceMember) {
    CVariant v = I(42);
    v.convertTo(4, 0);
    v.setType(6);
    EXPECT_EQ(v.integer(), 42);
}

// ---------------------------------------------------------------------------------------------
// Failures

struct Failure {
    CVariant source;
    int target;
    int subtype;
    const char* message;
    const char* reason;
    const char* method;
};

void checkFailures(const std::vector<Failure>& failures) {
    for (const auto& f : failures) {
        CVariant v = f.source;
        const std::string input = cell(f.source, f.target, f.subtype);
        const auto e =
            expectFailure([&] { CVariantConversion::convert(v, f.target, f.subtype, nullptr); },
                          f.message, f.reason);
        EXPECT_EQ(e.method(), f.method) << input;
        EXPECT_EQ(e.module(), "standard") << input;
        EXPECT_EQ(e.severity(), 4) << input;
        EXPECT_EQ(v.type().value(), f.source.type().value()) << input;
        EXPECT_EQ(v.subtype(), f.source.subtype()) << input;
    }
}

TEST(CVariantConversionFailures, OwnFailures) {
    const std::string nine = "01-02-03-04-05-06-07-08-09";
    checkFailures({
        {S("abc"), 6, 0, "Cannot convert variant value 'abc' to type 'integer'.",
         "Value is not an integer.", "CVariant::_stringToInteger"},
        {S(""), 6, 0, "Cannot convert variant value '' to type 'integer'.",
         "Value is not an integer.", "CVariant::_stringToInteger"},
        {S("x12"), 8, 0, "Cannot convert variant value 'x12' to type 'uinteger'.",
         "Value is not an integer.", "CVariant::_stringToUInteger"},
        {H("01-02-03-04-05-06-07"), 3, 0,
         "Cannot convert byte sequence '01-02-03-04-05-06-07' to a time value.", "Invalid size.",
         "CVariantConversion::_hexstoreToTime"},
        {H(nine.c_str()), 3, 0,
         "Cannot convert byte sequence '01-02-03-04-05-06-07-08-09' to a time value.",
         "Invalid size.", "CVariantConversion::_hexstoreToTime"},
        {H(nine.c_str()), 6, 0,
         "Cannot convert byte sequence '01-02-03-04-05-06-07-08-09' to an integer.",
         "Integer overflow.", "CVariantConversion::_hexstoreToInteger"},
        {H(nine.c_str()), 8, 0,
         "Cannot convert byte sequence '01-02-03-04-05-06-07-08-09' to an unsigned integer.",
         "Integer overflow.", "CVariantConversion::_hexstoreToUInteger"},
    });
}

TEST(CVariantConversionFailures, AddressesBeyondTheIntegerRange) {
    checkFailures({
        {A("::8000:0:0:0"), 6, 0, "Cannot convert ip address '::8000:0:0:0' to type 'integer'.",
         "Integer overflow.", "CVariantConversion::_ipaddressToInteger"},
        {A("8000::"), 6, 0, "Cannot convert ip address '8000::' to type 'integer'.",
         "Integer overflow.", "CVariantConversion::_ipaddressToInteger"},
        {A("::1:0:0:0:0"), 6, 0, "Cannot convert ip address '0:0:0:1::' to type 'integer'.",
         "Integer overflow.", "CVariantConversion::_ipaddressToInteger"},
        {A("::1:0:0:0:0"), 8, 0, "Cannot convert ip address '0:0:0:1::' to type 'uinteger'.",
         "Integer overflow.", "CVariantConversion::_ipaddressToUInteger"},
        {A("2001:db8::1"), 8, 0, "Cannot convert ip address '2001:db8::1' to type 'uinteger'.",
         "Integer overflow.", "CVariantConversion::_ipaddressToUInteger"},
        {I(-1), 1, 4, "Cannot convert variant value '-1' to type 'ip address'.",
         "Value does not fit an ip address.", "CVariantConversion::_integerToIPAddress"},
        {I(INT64_MIN), 1, 4,
         "Cannot convert variant value '-9223372036854775808' to type 'ip address'.",
         "Value does not fit an ip address.", "CVariantConversion::_integerToIPAddress"},
    });
}

TEST(CVariantConversionFailures, FailuresOfTheValueTypesPassThrough) {
    const char* kIllegal = "Illegal operation.";
    const char* kSubtype = "Cannot determine ip address type from variant subtype.";
    const char* kNoFamily = "Variant subtype does not map to an ip address type.";
    checkFailures({
        {I(3232235777), 1, 0, kSubtype, kNoFamily, "CVariantSubType::addressType"},
        {U(1), 1, 0, kSubtype, kNoFamily, "CVariantSubType::addressType"},
        {A("10.0.0.1"), 1, 1, kSubtype, kNoFamily, "CVariantSubType::addressType"},
        {S("10.0.0.1"), 1, 2, kSubtype, kNoFamily, "CVariantSubType::addressType"},
        {A("::1"), 1, 3, "Cannot map address ::1 to ipv4.",
         "Address is not a v6-mapped-v4 address.", "CIPAddress::mapTo"},
        {E("[::1]:53"), 1, 3, "Cannot map address ::1 to ipv4.",
         "Address is not a v6-mapped-v4 address.", "CIPAddress::mapTo"},
        {Unset(), 4, 0, kIllegal, "Unknown address types cannot be serialized.",
         "CIPAddress::string"},
        {Unset(), 5, 0, kIllegal, "Unknown address types cannot provide raw address values.",
         "CIPAddress::raw_addr"},
        {Unset(), 7, 0, "Cannot set endpoint address.", "Unknown ip address type.",
         "CEndpoint::ip_address"},
        {S("bogus"), 1, 0, "Cannot create an ip address.",
         "Text 'bogus' is not a valid IP address.", "CIPAddress::_set"},
        {S("10.0.0.1:99999"), 7, 0, "Cannot create endpoint.",
         "Port '99999' is not a number from 0 to 65535.", "CEndpoint::set"},
        {H("01-02-03-04-05"), 1, 0, kIllegal,
         "Address length does not match any known address type.", "CIPAddress::set"},
        {H(""), 1, 0, kIllegal, "Address length does not match any known address type.",
         "CIPAddress::set"},
        {Tm(INT64_MAX), 4, 0, "Cannot display time string.", "Invalid time.", "CTimeT::dateUTC"},
    });
}

// ---------------------------------------------------------------------------------------------
// Reading from text: the text decides the type.

struct GuessCase {
    std::string text;
    std::string expected;
};

TEST(CVariantConversionGuess, ReadersInTheirOrder) {
    const GuessCase kCases[] = {
        {"\"x\"", "string/0/x"},
        {"\"\"x\"\"", "string/0/x"},
        {"\"", "string/0/"},
        {"\"true\"", "string/0/true"},
        {"\"5", "string/0/\"5"},
        {"True", "boolean/0/true"},
        {"FALSE", "boolean/0/false"},
        {"truex", "string/0/truex"},
        {"10.1.2.3", "ip address/3/10.1.2.3"},
        {"[10.1.2.3]", "ip address/3/10.1.2.3"},
        {"[ \t10.1.2.3\t ]", "ip address/3/10.1.2.3"},
        {"::1", "ip address/4/::1"},
        {"::1:53", "ip address/4/::1:53"},
        {"10.1.2.3:80", "ip endpoint/0/10.1.2.3:80"},
        {"10.1.2.3:80 \t", "ip endpoint/0/10.1.2.3:80"},
        {"[::1]:53", "ip endpoint/0/[::1]:53"},
        {"10.1.2.3:0", "ip endpoint/0/10.1.2.3:0"},
        {"10.1.2.3:00", "ip endpoint/0/10.1.2.3:0"},
        {"10.1.2.3:0x50", "ip endpoint/0/10.1.2.3:0"},
        {"10.1.2.3:65535", "ip endpoint/0/10.1.2.3:65535"},
        {"10.1.2.3:x", "string/0/10.1.2.3:x"},
        {"10.1.2.3:70000", "string/0/10.1.2.3:70000"},
        {"10.1.2.3:65536", "string/0/10.1.2.3:65536"},
        {"10.1.2.3:-1", "string/0/10.1.2.3:-1"},
        {"10.1.2.3:", "string/0/10.1.2.3:"},
        // Far beyond the port range: atoi would truncate 4294967376 to 80.
        {"10.1.2.3:4294967376", "string/0/10.1.2.3:4294967376"},
        {"10.1.2.3:99999999999999999999", "string/0/10.1.2.3:99999999999999999999"},
        {"host:80", "string/0/host:80"},
        {"-5", "integer/0/-5"},
        {"+5", "integer/0/5"},
        {"5", "uinteger/0/5"},
        {"0", "uinteger/0/0"},
        {"-0", "integer/0/0"},
        {"18446744073709551615", "uinteger/0/18446744073709551615"},
        {"-9223372036854775808", "integer/0/-9223372036854775808"},
        {"+9223372036854775807", "integer/0/9223372036854775807"},
        // Out of range for its sign: no number, and no other reader fits.
        {"18446744073709551616", "string/0/18446744073709551616"},
        {"-9223372036854775809", "string/0/-9223372036854775809"},
        {"+9223372036854775808", "string/0/+9223372036854775808"},
        {"0x10", "string/0/0x10"},
        {"Thu Jan 01 00:01:40 1970", "time/0/100"},
        {"01-02-03", "byte sequence/0/01-02-03"},
        {"ab-CD", "byte sequence/0/AB-CD"},
        {"01", "uinteger/0/1"},
        {"AB", "string/0/AB"},
        {"-1-02", "string/0/-1-02"},
        {"$f", "string/1/$f"},
        {"$", "string/0/$"},
        {"abc", "string/0/abc"},
        {"a b", "string/0/a b"},
    };
    for (const auto& c : kCases) {
        CVariant v;
        try {
            CVariantConversion::_guess(c.text, v);
            EXPECT_EQ(describe(v), c.expected) << '"' << c.text << '"';
        } catch (qel::CException& e) {
            ADD_FAILURE() << '"' << c.text << "\": " << e.text();
        }
    }
}

TEST(CVariantConversionGuess, EmptyTextHasNoType) {
    CVariant v;
    const auto e =
        expectFailure([&] { CVariantConversion::_guess("", v); }, "Cannot interpret variant.",
                      "Type cannot be deduced from an empty value.");
    EXPECT_EQ(e.method(), "CVariantConversion::_guess");
    EXPECT_EQ(e.className(), "static");
    EXPECT_EQ(v.type().value(), 0);
}

TEST(CVariantConversionGuess, ByteSequenceShapeCommitsToTheByteSequence) {
    // The third character decides; a text that then fails to parse fails, it does not fall
    // back to a string.
    CVariant v;
    expectFailure([&] { CVariantConversion::_guess("no-way", v); },
                  "Cannot convert character to nybble.", "Invalid hexadecimal character 'n'.");
    EXPECT_EQ(v.type().value(), 0);
}

// ---------------------------------------------------------------------------------------------
// Reading from text as a given type.

struct RequireCase {
    int type;
    std::string text;
    std::string expected;
};

TEST(CVariantConversionRequire, ReadsTheTypeAsked) {
    const RequireCase kCases[] = {
        {1, "10.0.0.1", "ip address/3/10.0.0.1"},
        {1, "[2001:db8::1]", "ip address/4/2001:db8::1"},
        {2, "true", "boolean/0/true"},
        {2, "False", "boolean/0/false"},
        {3, "Thu Jan 01 00:01:40 1970", "time/0/100"},
        {4, "\"abc\"", "string/0/abc"},
        {4, "\"abc", "string/0/abc"},
        {4, "abc\"\"", "string/0/abc"},
        {4, "a\"b", "string/0/a\"b"},
        {4, "true", "string/0/true"},
        {5, "01-02-03", "byte sequence/0/01-02-03"},
        // The sign decides between integer and uinteger, not the type asked.
        {6, "-5", "integer/0/-5"},
        {6, "5", "uinteger/0/5"},
        {8, "-5", "integer/0/-5"},
        {8, "+5", "integer/0/5"},
        {8, "5", "uinteger/0/5"},
        {7, "10.0.0.1:67", "ip endpoint/0/10.0.0.1:67"},
        {7, "[::1]:547", "ip endpoint/0/[::1]:547"},
    };
    for (const auto& c : kCases) {
        CVariant v;
        try {
            CVariantConversion::_require(c.type, c.text, v);
            EXPECT_EQ(describe(v), c.expected) << c.type << " \"" << c.text << '"';
        } catch (qel::CException& e) {
            ADD_FAILURE() << c.type << " \"" << c.text << "\": " << e.text();
        }
    }
}

TEST(CVariantConversionRequire, RefusesTextsOfAnotherType) {
    struct Case {
        int type;
        const char* text;
        const char* reason;
    };
    const Case kCases[] = {
        {1, "10.0.0.256", "Value '10.0.0.256' is not an ip address."},
        {1, "abc", "Value 'abc' is not an ip address."},
        {2, "yes", "Value 'yes' is not a boolean value."},
        {2, "1", "Value '1' is not a boolean value."},
        {3, "yesterday", "Value 'yesterday' is not a time value."},
        {5, "AB", "Value 'AB' is not a byte sequence."},
        {5, "-A-B", "Value '-A-B' is not a byte sequence."},
        {6, "12abc", "Value '12abc' is not an integer."},
        {6, "0x10", "Value '0x10' is not an integer."},
        {8, "", "Value '' is not an integer."},
        {7, "10.0.0.1", "Value '10.0.0.1' is not an endpoint."},
        {7, "10.0.0.1:port", "Value '10.0.0.1:port' is not an endpoint."},
        {7, "host:80", "Value 'host:80' is not an endpoint."},
        {0, "5", "Unknown data type hint 'unknown'."},
    };
    for (const auto& c : kCases) {
        CVariant v = I(77);
        const auto e = expectFailure([&] { CVariantConversion::_require(c.type, c.text, v); },
                                     "Cannot assign variant from text.", c.reason);
        EXPECT_EQ(e.method(), "CVariant::_require") << c.type << " \"" << c.text << '"';
        EXPECT_EQ(e.className(), "static") << c.type << " \"" << c.text << '"';
        EXPECT_EQ(describe(v), "integer/0/77") << c.type << " \"" << c.text << '"';
    }
}

} // namespace
