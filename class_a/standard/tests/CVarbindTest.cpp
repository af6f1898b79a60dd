// class_a/standard/tests/CVarbindTest.cpp
#include "class_a/standard/CVarbind.h"

#include "class_a/standard/tests/CVariantTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>

using namespace qel;

using qel::CVariant;
using namespace qel::test;

namespace {

struct ReadCase {
    const char* text;
    const char* oid;
    int32_t code;
    const char* value; // describe() of the value
    const char* written;
};

const ReadCase kReads[] = {
    {"1.3.6.1.2.1.1.3.0;timeticks=12345", "1.3.6.1.2.1.1.3.0", 67, "uinteger/0/12345",
     "1.3.6.1.2.1.1.3.0;timeticks=12345"},
    {"1.3.6.1.2.1.1.5.0;string=server1", "1.3.6.1.2.1.1.5.0", 4, "string/0/server1",
     "1.3.6.1.2.1.1.5.0;string=server1"},
    {"1.3;integer=-7", "1.3", 2, "integer/0/-7", "1.3;integer=-7"},
    {"1.3;INTEGER= 42 ", "1.3", 2, "uinteger/0/42", "1.3;integer=42"},
    {"1.3;counter=5", "1.3", 65, "uinteger/0/5", "1.3;counter=5"},
    {"1.3;ipaddress=10.0.0.1", "1.3", 64, "ip address/3/10.0.0.1", "1.3;ipaddress=10.0.0.1"},
    {"1.3;application=::1", "1.3", 64, "ip address/4/::1", "1.3;ipaddress=::1"},
    {"1.3;byte_sequence=01-02-FF", "1.3", 4, "byte sequence/0/01-02-FF",
     "1.3;byte_sequence=01-02-FF"},
    {"1.3;object_id=1.3.6.1", "1.3", 6, "string/0/1.3.6.1", "1.3;object_id=1.3.6.1"},
    {"1.3;boolean=true", "1.3", 1, "boolean/0/true", "1.3;boolean=true"},
    // The value is everything after the first '='.
    {"1.3;string=a=b;c", "1.3", 4, "string/0/a=b;c", "1.3;string=a=b;c"},
    // An '=' or ';' inside a quoted identifier element does not split.
    {"1.'=;'.2;string=x", "1.61.59.2", 4, "string/0/x", "1.61.59.2;string=x"},
    // A string value is taken exactly as written.
    {"1.3;string= 'quoted' ", "1.3", 4, "string/0/ 'quoted' ", "1.3;string= 'quoted' "},
    {"1.3;string=", "1.3", 4, "string/0/", "1.3;string="},
    {"1.3;string=a\\nb", "1.3", 4, "string/0/a\\nb", "1.3;string=a\\nb"},
    // Byte sequences of one byte and of none read as they are written.
    {"1.3;byte_sequence=0A", "1.3", 4, "byte sequence/0/0A", "1.3;byte_sequence=0A"},
    {"1.3;byte_sequence=", "1.3", 4, "byte sequence/0/", "1.3;byte_sequence="},
};

TEST(CVarbindText, ByteSequencesThatAreNoHexFailAsTheVariantSays) {
    CVarbind binding;
    expectFailure([&] { binding.string("1.3;byte_sequence=zz"); },
                  "Cannot assign variant from text.", "Value 'zz' is not a byte sequence.");
    expectFailure([&] { binding.string("1.3;byte_sequence=0A0B"); },
                  "Cannot assign variant from text.", "Value '0A0B' is not a byte sequence.");
}

TEST(CVarbindText, ReadsTypeIdentifierAndValue) {
    for (const auto& c : kReads) {
        const CVarbind binding{std::string(c.text)};
        EXPECT_EQ(binding.oid().string(), c.oid) << c.text;
        EXPECT_EQ(binding.type().code(), c.code) << c.text;
        EXPECT_EQ(describe(binding.value()), c.value) << c.text;
        EXPECT_EQ(binding.string(), c.written) << c.text;
        // What is written reads back to the same text.
        EXPECT_EQ(CVarbind(binding.string()).string(), c.written) << c.text;
    }
}

TEST(CVarbindText, TypeNamesAreNotTrimmed) {
    for (const char* text : {"1.3; gauge=5", "1.3;gauge =5"}) {
        CVarbind binding;
        const std::string name = std::string(text).substr(4, 6);
        expectFailure([&] { binding.string(text); }, "Cannot set snmp value type.",
                      "Invalid or unknown value '" + name + "'.");
    }
}

TEST(CVarbindText, MissingPartsFailInTheTypeStep) {
    for (const char* text : {"1.3.6.1=5", "1.3.6.1", "", "=5"}) {
        CVarbind binding;
        expectFailure([&] { binding.string(text); }, "Cannot set snmp value type.",
                      "Invalid or unknown value ''.");
    }
}

TEST(CVarbindText, AFailureKeepsWhatWasSetBefore) {
    CVarbind binding(std::string("1.3;string=x"));
    std::string many;
    for (int i = 0; i < 101; ++i)
        many += "1.";
    expectFailure([&] { binding.string(many + ";gauge=5"); }, "Cannot append to numeric path.",
                  "Depth 101 is larger than the maximum allowed depth of 100.");
    EXPECT_EQ(binding.type().code(), 66);
    EXPECT_EQ(binding.oid().string(), "1.3");

    try {
        binding.string("1.4.1;integer=abc");
        ADD_FAILURE() << "an integer binding took abc";
    } catch (const qel::CException&) {
    }
    EXPECT_EQ(binding.type().code(), 2);
    EXPECT_EQ(binding.oid().string(), "1.4.1");
    EXPECT_EQ(describe(binding.value()), "string/0/x");
}

TEST(CVarbindText, ThePrintableMarkFollowsTheName) {
    CVarbind binding(std::string("1.3;string=x"));
    binding.string("1.3;gauge=5");
    EXPECT_TRUE(binding.type().printable()); // other names leave the mark
    binding.string("1.3;byte_sequence=0A-0B");
    EXPECT_FALSE(binding.type().printable());
}

TEST(CVarbindMembers, ConstructorsAndAccessors) {
    const CVarbind empty;
    EXPECT_EQ(empty.oid().size(), 0u);
    EXPECT_EQ(empty.type().code(), 0);
    EXPECT_EQ(empty.value().type().value(), 0);

    const CSnmpOid oid("1.3.6.1", '.');
    const CVarbind named(oid);
    EXPECT_EQ(named.oid(), oid);
    EXPECT_EQ(named.type().code(), 0);

    CVarbind full(oid, CASNType("gauge"), CVariant(int64_t(9)));
    EXPECT_EQ(full.string(), "1.3.6.1;gauge=9");
    full.oid(CSnmpOid("1/2", '/'));
    EXPECT_EQ(full.string(), "1/2;gauge=9"); // the identifier's separator comes along
    full.type(CASNType("string"));
    full.value(CVariant(CVariantType(4), std::string("x y")));
    EXPECT_EQ(full.string(), "1/2;string=x y");
    // A copy constructor of the identifier sets dots again; an assignment copies the separator.
    const CVarbind copy(full);
    EXPECT_EQ(copy.string(), "1.2;string=x y");
    CVarbind assigned;
    assigned = full;
    EXPECT_EQ(assigned.string(), "1/2;string=x y");
}

} // namespace
