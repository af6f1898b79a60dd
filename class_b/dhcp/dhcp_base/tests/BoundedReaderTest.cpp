// class_b/dhcp/dhcp_base/tests/BoundedReaderTest.cpp
// Every value reader stays within the value it is given and refuses what its writer cannot
// have produced; every text reader refuses values that do not fit their field.
#include "class_b/dhcp/dhcp_base/CPktIOException.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

struct BadValue {
    const char* name;
    int family;
    const char* type;
    const char* attributes;
    const char* value;
    const char* message;
    const char* reason;
};

const char* const kShort = "Buffer is too short to represent this option.";
const char* const kBounds = "Payload length out of bounds.";

const BadValue kBadValues[] = {
    {"32bit of 5 bytes", 4, "32bit", "", "01 02 03 04 05", "Cannot decode option 200.", kShort},
    {"16bit of 0 bytes", 4, "16bit", "", "", "Cannot decode option 200.", kShort},
    {"24bit of 2 bytes", 4, "24bit", "", "01 02", "Cannot decode option 200.", kShort},
    {"address of 6 bytes", 4, "ipaddress", "", "0A 00 00 01 0A 00", "Cannot decode option 200.",
     kShort},
    {"address of 0 bytes", 4, "ipaddress", "", "", "Cannot decode option 200.", kShort},
    {"v6 address of 20 bytes", 6, "ipaddress", "",
     "20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00", "Cannot decode option 200.",
     kShort},
    {"address prefix past the value", 4, "ipaddress", "len_prefix_width=1", "04 0A 00",
     "Cannot decode option 200.", kBounds},
    {"address prefix of 5", 4, "ipaddress", "len_prefix_width=1", "05 0A 00 00 01 02",
     "Cannot decode option 200.", kShort},
    {"endpoint of 7 bytes", 4, "ip_endpoint", "", "0A 00 00 01 02 1B 00",
     "Cannot decode option 200.", kShort},
    {"time of 3 bytes", 4, "time", "", "00 00 01", "Cannot decode option 200.", kShort},
    {"boolean of 0 bytes", 4, "boolean", "", "", "Cannot decode option 200.", kShort},
    {"boolean prefix of 2", 4, "boolean", "len_prefix_width=1", "02 01 01",
     "Cannot decode option 200.", kShort},
    {"bytes prefix past the value", 4, "byte_sequence", "len_prefix_width=1", "05 01 02",
     "Cannot decode option 200.", kBounds},
    {"bytes prefix cut", 4, "byte_sequence", "len_prefix_width=2", "01 02 00 01",
     "Cannot decode option 200.", kBounds},
    {"bytes prefix width 3", 4, "byte_sequence", "len_prefix_width=3", "00 00 01 AA",
     "Cannot read wire-format option data.", "Data width 3 is not supported."},
    {"string prefix past the value", 4, "string", "len_prefix_width=1", "02 61 62 05 63",
     "Cannot decode option 200.", kBounds},
    {"dns label past the value", 4, "dnsname", "", "05 61 62", "Cannot decode value for option 200.",
     "Option is malformed."},
    // A dot inside a label has no dotted text form: written back it would be other labels.
    {"dns label of a dot after the root", 6, "dnsname", "", "00 01 2E 00",
     "Cannot decode value for option 200.", "Option is malformed."},
    {"dns label ending in a dot", 6, "dnsname", "", "03 66 6F 6F 02 61 2E 00",
     "Cannot decode value for option 200.", "Option is malformed."},
    {"dns prefixed label with a dot", 6, "dnsname", "len_prefix_width=1", "05 03 61 2E 62 00",
     "Cannot decode value for option 200.", "Option is malformed."},
    {"dns compression", 4, "dnsname", "", "03 66 6F 6F C0 0C",
     "Cannot decode value for option 200.", "Compressed DNS names are not supported."},
    {"dns prefix past the value", 6, "dnsname", "len_prefix_width=1", "09 03 66 6F 6F 00",
     "Cannot decode option 200.", kBounds},
};

TEST(BoundedReaders, RefuseValuesTheWriterCannotProduce) {
    for (const auto& c : kBadValues) {
        SCOPED_TRACE(c.name);
        TestContext context(c.family);
        context.define("200", c.type, "probe", c.attributes);
        COptionPtr option = context.create(200);
        expectFailure([&] { readValue(option, bytes(c.value)); }, c.message, c.reason);
    }
}

TEST(BoundedReaders, TheWholeOptionReaderMarksTheOptionStart) {
    TestContext context(4);
    context.define("200", "32bit", "probe");
    const std::vector<uint8_t> wire = bytes("C8 03 01 02 03");
    COptionPtr option = context.create(200);
    COptionInputContext input(wire.data(), option.get());
    auto e = expectFailure<CPktIOException>(
        [&] { option->fullInput(wire.data(), static_cast<uint32_t>(wire.size()), input); },
        "Cannot decode option 200.", kShort);
    EXPECT_EQ(e.position(), wire.data());
    EXPECT_EQ(e.length(), 3u);
}

TEST(BoundedReaders, ATypeFieldLongerThanTheOptionIsRefused) {
    TestContext context(4);
    context.familyObject().type = 2;
    context.define("200", "8bit", "probe", "input_type_encoding_value=1");
    const std::vector<uint8_t> wire = bytes("C8 01 05 99");
    COptionPtr option = context.create(200);
    COptionInputContext input(wire.data(), option.get());
    expectFailure<CPktIOException>(
        [&] { option->fullInput(wire.data(), static_cast<uint32_t>(wire.size()), input); },
        "Cannot read option type.", "Malformed buffer (no terminator found).");
}

struct BadText {
    const char* name;
    const char* type;
    const char* attributes;
    const char* text;
    const char* reason;
};

const BadText kBadTexts[] = {
    {"8bit 300", "8bit", "", "300", "Value '300' does not fit in 8 bits."},
    {"8bit -129", "8bit", "", "-129", "Value '-129' does not fit in 8 bits."},
    {"8bit abc", "8bit", "", "abc", "Value 'abc' is not a number."},
    {"8bit 12ab", "8bit", "", "12ab", "Value '12ab' is not a number."},
    {"8bit blank piece", "8bit", "", "1,,2", "Value '' is not a number."},
    {"8bit 08", "8bit", "", "08", "Value '08' is not a number."},
    {"16bit 65536", "16bit", "", "65536", "Value '65536' does not fit in 16 bits."},
    {"24bit 16777216", "24bit", "", "16777216", "Value '16777216' does not fit in 24 bits."},
    {"32bit 64-bit value", "32bit", "", "4294967296",
     "Value '4294967296' does not fit in 32 bits."},
    {"64bit beyond", "64bit", "", "18446744073709551616",
     "Value '18446744073709551616' is not a number."},
    {"time negative", "time", "", "-2", "Value '-2' is not a time of 32 bits."},
    {"time beyond 32 bits", "time", "", "4294967296",
     "Value '4294967296' is not a time of 32 bits."},
    {"time letters", "time", "", "abc", "Value 'abc' is not a time of 32 bits."},
};

TEST(TextReaders, RefuseValuesThatDoNotFitTheirField) {
    for (const auto& c : kBadTexts) {
        SCOPED_TRACE(c.name);
        TestContext context(4);
        context.define("200", c.type, "probe", c.attributes);
        COptionPtr option = context.create(200);
        const std::string piece = std::string(c.reason).substr(7, std::string(c.reason).find('\'', 7) - 7);
        expectFailure([&] { option->string(std::string(c.text)); },
                      "Cannot set value '" + piece + "' for option 200.", c.reason);
    }
}

TEST(TextReaders, NumbersReadInEveryBaseAndSignWithinTheWidth) {
    struct Case {
        const char* type;
        const char* attributes;
        const char* text;
        const char* written;
    } const cases[] = {
        {"8bit", "", "1, 0x10,010", "1, 16, 8"},
        {"8bit", "", "1,2,", "1, 2"},
        {"8bit", "", "\"3\",\" 4\"", "3, 4"},
        {"8bit", "", "-1, -128", "255, 128"},
        {"8bit", "", "", ""},
        {"32bit", "signed=true", "-1, 2147483647, -2147483648", "-1, 2147483647, -2147483648"},
        {"32bit", "", "4294967295", "4294967295"},
        {"24bit", "", "16777215, -1", "16777215, 16777215"},
        {"64bit", "", "0xFFFFFFFFFFFFFFFF", "18446744073709551615"},
        {"64bit", "signed=true", "-9223372036854775808", "-9223372036854775808"},
        {"time", "", "infinite, 0x10, 4294967295, -1", "infinite, 16, infinite, infinite"},
    };
    for (const auto& c : cases) {
        TestContext context(4);
        context.define("200", c.type, "probe", c.attributes);
        COptionPtr option = context.create(200);
        option->string(std::string(c.text));
        EXPECT_EQ(option->string(), c.written) << c.type << " " << c.text;
    }
}

TEST(TextReaders, OtherKindsRefuseTheirBadPieces) {
    TestContext context(4);
    context.define("1", "boolean", "flag");
    context.define("2", "byte_sequence", "blob", "len_prefix_width=1");
    context.define("3", "ipaddress", "address");
    context.define("4", "ip_endpoint", "endpoint");
    context.define("5", "control", "marker");
    context.define("6", "snmp_oid", "binding");
    expectFailure([&] { context.create(1)->string(std::string("yes")); },
                  "Cannot set boolean value from text.",
                  "A boolean value must be 'true' or 'false'.");
    std::string big;
    for (int i = 0; i < 256; ++i)
        big += i == 0 ? "00" : "-00";
    expectFailure([&] { context.create(2)->string(big); },
                  "Cannot set value '" + big + "' for option 2.",
                  "A byte string of 256 bytes does not fit a length prefix of 1 bytes.");
    expectFailure([&] { context.create(2)->string(std::string("0102")); },
                  "Cannot parse hexadecimal text '0102'.",
                  "Hexadecimal digit '0' where a separator belongs.");
    expectFailure([&] { context.create(3)->string(std::string("10.0.0.300")); },
                  "Cannot create an ip address.", "Text '10.0.0.300' is not a valid IP address.");
    expectFailure([&] { context.create(4)->string(std::string("10.0.0.1:70000")); },
                  "Cannot serialize endpoint option 4 with value '10.0.0.1:70000'.",
                  "Endpoint is not valid.");
    expectFailure([&] { context.create(5)->string(std::string("1")); },
                  "Cannot set value '1' for control option 5.",
                  "Control options cannot be assigned a value.");
    expectFailure([&] { context.create(6)->string(std::string("nonsense")); },
                  "Cannot set varbind option 6 with text 'nonsense'.",
                  "Varbind is not valid; use the format 'oid;type=value'.");
}

TEST(Writers, RefuseValuesTheirReaderCouldNotReadBack) {
    TestContext context(4);
    context.define("1", "ipaddress", "address");
    context.define("2", "string", "text", "len_prefix_width=1");
    context.define("3", "time", "lease");
    context.define("4", "dnsname", "domain");
    COptionPtr v6InV4 = context.create(1);
    v6InV4->string(std::string("2001:db8::1"));
    expectFailure<CPktIOException>([&] { writeOption(v6InV4); },
                                   "Cannot output binary data for option 1.",
                                   "Address '2001:db8::1' does not belong to the protocol family.");
    COptionPtr longText = context.create(2);
    longText->string("\"" + std::string(300, 'x') + "\"");
    expectFailure<CPktIOException>(
        [&] { writeOption(longText); }, "Cannot output binary data for option 2.",
        "An element of 300 bytes does not fit a length prefix of 1 bytes.");
    COptionPtr time = context.create(3);
    time->storage<qel::CTimeT>().emplace_back(int64_t{1} << 33);
    expectFailure<CPktIOException>([&] { writeOption(time); },
                                   "Cannot output binary data for option 3.",
                                   "Time value 8589934592 does not fit in 32 bits.");
    COptionPtr domain = context.create(4);
    domain->string(std::string("a..b"));
    expectFailure<CPktIOException>([&] { writeOption(domain); },
                                   "Cannot output binary data for option 4.",
                                   "Domain name 'a..b' cannot be label-encoded.");
    domain->clearValues();
    domain->string("\"" + std::string(64, 'y') + ".com\"");
    expectFailure<CPktIOException>([&] { writeOption(domain); },
                                   "Cannot output binary data for option 4.",
                                   "Domain name '" + std::string(64, 'y') +
                                       ".com' cannot be label-encoded.");
}

} // namespace
