// class_a/standard/tests/CASNTypeTest.cpp
#include "class_a/standard/CASNType.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace qel;

using qel::test::expectFailure;

namespace {

// Checks how an ASN.1 value type is read from a name or a number, and how it is written back. Two
// things make up its state here: a code, and a printable mark that tells apart the two names of
// code 4. Tables drive the name and variant checks, while the code checks walk a whole range of
// numbers against a set of valid ones. Refused input goes through expectFailure, which compares
// message and reason and returns the exception for further checks.
struct NameCase {
    const char* name;
    int32_t code;
    const char* written;
    bool numeric;
};

// Several names share a code, so the name read is not always the name written: "8bit" and
// "long_len" both become 128 and come back as "context". Code 4 keeps its two names apart by the
// printable mark.
const NameCase kNames[] = {
    {"primitive", 0, "universal", false},
    {"universal", 0, "universal", false},
    {"boolean", 1, "boolean", false},
    {"integer", 2, "integer", true},
    {"bit_string", 3, "bit_string", false},
    {"byte_sequence", 4, "byte_sequence", false},
    {"string", 4, "string", false},
    {"null", 5, "null", false},
    {"object_id", 6, "object_id", false},
    {"sequence", 16, "sequence", false},
    {"set", 17, "set", false},
    {"extension_id", 31, "extension_id", false},
    {"constructor", 32, "constructor", false},
    {"application", 64, "ipaddress", false},
    {"ipaddress", 64, "ipaddress", false},
    {"counter", 65, "counter", true},
    {"gauge", 66, "gauge", true},
    {"GAUGE", 66, "gauge", true},
    {"TimeTicks", 67, "timeticks", true},
    {"opaque", 68, "opaque", false},
    {"nsap", 69, "nsap", false},
    {"counter64", 70, "counter64", true},
    {"uinteger", 71, "uinteger", true},
    {"context", 128, "context", true},
    {"8bit", 128, "context", true},
    {"long_len", 128, "context", true},
    {"private", 192, "private", false},
};

TEST(CASNTypeNames, ReadWithoutRegardToCaseAndWrittenInTheirOwnForm) {
    for (const auto& c : kNames) {
        const CASNType type(c.name);
        EXPECT_EQ(type.code(), c.code) << c.name;
        EXPECT_EQ(type.string(), c.written) << c.name;
        EXPECT_EQ(type.isNumeric(), c.numeric) << c.name;
    }
}

TEST(CASNTypeNames, UnknownEmptyOrBlankNamesFail) {
    // Names are not trimmed, and digits are not taken as a name: "72" fails although 72 is a valid
    // code.
    for (const char* name : {"", "gauge ", " gauge", "unsigned", "72", "str"}) {
        // Starts from a valid type, so that the check for 65 below shows a failed assignment
        // leaving the old code in place.
        CASNType type("counter");
        expectFailure([&] { type = name; }, "Cannot set snmp value type.",
                      std::string("Invalid or unknown value '") + name + "'.");
        EXPECT_EQ(type.code(), 65) << '"' << name << '"';
    }
}

TEST(CASNTypeNames, OnlyTheOctetStringNamesSetThePrintableMark) {
    CASNType type("string");
    EXPECT_TRUE(type.printable());
    type = "integer";
    EXPECT_TRUE(type.printable()); // left as it was
    // The mark is still set here, but it affects the written name only together with code 4.
    EXPECT_EQ(type.string(), "integer");
    type = "byte_sequence";
    EXPECT_FALSE(type.printable());
    EXPECT_EQ(type.string(), "byte_sequence");
    type = std::string("STRING");
    EXPECT_EQ(type.string(), "string");
}

TEST(CASNTypeCodes, ValidCodesAreExactlyTheTableOnes) {
    const std::set<int> valid = {0,  1,  2,  3,  4,  5,  6,  16, 17, 31, 32,  64, 65,
                                 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 128, 192};
    // The range runs past both ends of an octet. Cut to eight bits, 256 would become the valid
    // code 0, so it has to be refused before any narrowing.
    for (int code = -2; code <= 256; ++code) {
        if (valid.count(code) != 0) {
            EXPECT_EQ(CASNType(code).code(), code);
            continue;
        }
        expectFailure([&] { CASNType t(code); }, "Cannot set snmp value type.",
                      "Invalid or unknown value '" + std::to_string(code) + "'.");
    }
    for (int code = 0; code <= 255; ++code) {
        // The octet form must report a bad value as a decimal number, not as the character with
        // that code.
        const auto octet = static_cast<uint8_t>(code);
        if (valid.count(code) != 0)
            EXPECT_EQ(CASNType(octet).code(), code);
        else
            expectFailure([&] { CASNType t(octet); }, "Cannot set snmp value type.",
                          "Invalid or unknown value '" + std::to_string(code) + "'.");
    }
}

TEST(CASNTypeVariants, EachTypeNamesTheVariantKindThatHoldsIt) {
    struct Case {
        int code;
        int32_t kind;
    };
    // The kind does not follow isNumeric(): 72 is numeric and still has kind 0. Code 4 is left out
    // because its kind depends on the mark, which the lines after the loop cover.
    const Case cases[] = {
        {0, 0},  {1, 2},  {2, 6},  {3, 4},  {5, 0},  {6, 4},  {16, 0},  {17, 0},
        {31, 0}, {32, 0}, {64, 1}, {65, 6}, {66, 6}, {67, 6}, {68, 0},  {69, 0},
        {70, 6}, {71, 6}, {72, 0}, {73, 0}, {74, 6}, {75, 6}, {128, 0}, {192, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CASNType(c.code).variantType().value(), c.kind) << c.code;
    EXPECT_EQ(CASNType("string").variantType().value(), 4);
    EXPECT_EQ(CASNType("byte_sequence").variantType().value(), 5);
    CASNType type("string");
    type = "integer";
    EXPECT_EQ(type.variantType().value(), 6);
}

TEST(CASNTypeCodes, UnnamedValidCodesAreWrittenInDecimal) {
    EXPECT_EQ(CASNType(72).string(), "72");
    EXPECT_EQ(CASNType(75).string(), "75");
    EXPECT_TRUE(CASNType(72).isNumeric());
    // A type built from the bare code has no mark, so 4 is written as "byte_sequence".
    EXPECT_EQ(CASNType(4).string(), "byte_sequence");
}

TEST(CASNTypeCodes, AssigningAnOctetKeepsTheMarkAndChecks) {
    CASNType type("string");
    // Unlike a name, an octet replaces only the code. The mark set by "string" survives, and so
    // does the written name.
    type = static_cast<uint8_t>(4);
    EXPECT_EQ(type.string(), "string");
    const auto e = expectFailure([&] { type = static_cast<uint8_t>(0x78); },
                                 "Cannot set snmp value type.", "Invalid or unknown value '120'.");
    EXPECT_EQ(e.method(), "CASNType::_checkValidity");
}

TEST(CASNTypePrintable, OnlyOctetStringsTakeTheMark) {
    CASNType type(4);
    type.printable(true);
    EXPECT_EQ(type.string(), "string");
    type.printable(false);
    EXPECT_EQ(type.string(), "byte_sequence");
    CASNType counter("counter");
    // Even a type that refuses the mark names itself in the reason, and the exception carries the
    // address of that very object.
    const auto e = expectFailure([&] { counter.printable(true); },
                                 "Cannot set snmp value type 'printable' property.",
                                 "Invalid property for type 'counter'.");
    EXPECT_EQ(e.method(), "CASNType::printable");
    EXPECT_EQ(e.object(), &counter);
    CASNType copy(type);
    EXPECT_EQ(copy.code(), 4);
    EXPECT_FALSE(copy.printable());
}

} // namespace
