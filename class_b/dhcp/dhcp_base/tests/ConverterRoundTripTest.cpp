// class_b/dhcp/dhcp_base/tests/ConverterRoundTripTest.cpp
// Every value converter: wire bytes to values, values to text and JSON, and each of the three
// forms back to the same wire bytes.
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using namespace dhcp::test;

namespace {

// Takes each row of a table through all forms of an option value: wire bytes are read and written
// as text and JSON, then text and JSON are each read into a new option and written back to bytes.
// The bytes are the common measure, so a converter that reads and writes with the same mistake
// still fails against the table. Two further tests cover what surrounds the value: the tag and
// length header, and which empty options are written at all.
struct RoundTrip {
    const char* name;
    // Selects the protocol family and with it the address size: an ipaddress takes 4 bytes under 4
    // and 16 bytes under 6.
    int family;
    const char* type;
    const char* attributes; // further record lines
    const char* wire;       // the value bytes
    const char* text;
    const char* json;
};

// Numbers are big-endian: 00 01 02 is 1 * 256 + 2 = 258, and port 02 1B is 2 * 256 + 27 = 539. A
// length prefix counts everything in its value, so 04 covers "abc" and its closing zero, and 05
// covers the name "foo" with its length byte and end byte. For time, only FF FF FF FF reads as
// infinite, and one less is an ordinary number. JSON puts quotes around addresses, booleans and
// times but leaves integers bare.
const RoundTrip kRoundTrips[] = {
    {"8bit", 4, "8bit", "arrayed=true", "01 FF 00", "1, 255, 0", "1, 255, 0"},
    {"16bit", 4, "16bit", "arrayed=true", "01 02 03 04", "258, 772", "258, 772"},
    {"24bit", 4, "24bit", "arrayed=true", "00 01 02 FF FF FF", "258, 16777215", "258, 16777215"},
    {"32bit unsigned", 4, "32bit", "", "FF FF FF FF", "4294967295", "4294967295"},
    {"32bit signed", 4, "32bit", "signed=true\narrayed=true", "FF FF FF FF 00 00 00 07", "-1, 7", "-1, 7"},
    {"64bit unsigned", 4, "64bit", "arrayed=true", "FF FF FF FF FF FF FF FF 00 00 00 01 00 00 00 00",
     "18446744073709551615, 4294967296", "18446744073709551615, 4294967296"},
    {"64bit signed", 4, "64bit", "signed=true", "FF FF FF FF FF FF FF FE", "-2", "-2"},
    {"string", 4, "string", "", "61 62 63", "\"abc\"", "\"abc\""},
    {"string with quote, comma and braces", 4, "string", "", "61 22 62 2C 7B 63 7D 5C",
     "\"a\\\"b,{c}\\\\\"", "\"a\\\"b,{c}\\\\\""},
    {"string with control bytes", 6, "string", "", "41 0A 42", "\"A\\nB\"", "\"A\\nB\""},
    {"string null-terminated with prefix", 4, "string", "null_terminated=true\nlen_prefix_width=1",
     "04 61 62 63 00", "\"abc\"", "\"abc\""},
    {"strings with prefix", 6, "string", "len_prefix_width=2", "00 01 61 00 02 62 63",
     "\"a\", \"bc\"", "\"a\", \"bc\""},
    {"ipaddress v4", 4, "ipaddress", "arrayed=true", "0A 00 00 01 C0 00 02 FF", "10.0.0.1, 192.0.2.255",
     "\"10.0.0.1\", \"192.0.2.255\""},
    {"ipaddress v6", 6, "ipaddress", "", "20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01",
     "2001:db8::1", "\"2001:db8::1\""},
    {"ipaddress prefixed", 4, "ipaddress", "len_prefix_width=1", "04 0A 00 00 01", "10.0.0.1",
     "\"10.0.0.1\""},
    {"boolean", 4, "boolean", "arrayed=true", "01 00", "true, false", "\"true\", \"false\""},
    {"boolean prefixed", 4, "boolean", "len_prefix_width=1", "01 01 01 00", "true, false",
     "\"true\", \"false\""},
    {"time", 4, "time", "arrayed=true", "00 00 0E 10 FF FF FF FF FF FF FF FE", "3600, infinite, 4294967294",
     "\"3600\", \"infinite\", \"4294967294\""},
    {"byte_sequence", 4, "byte_sequence", "", "01 AB", "01-AB", "\"01-AB\""},
    {"byte_sequence prefixed", 4, "bytes", "len_prefix_width=1", "02 01 02 01 FF", "01-02, FF",
     "\"01-02\", \"FF\""},
    {"dnsname", 4, "dnsname", "", "07 65 78 61 6D 70 6C 65 03 63 6F 6D 00", "\"example.com\"",
     "\"example.com\""},
    {"dnsnames", 6, "dnsname", "", "03 66 6F 6F 00 03 62 61 72 00", "\"foo\", \"bar\"",
     "\"foo\", \"bar\""},
    {"dnsnames prefixed", 6, "dnsname", "len_prefix_width=1", "05 03 66 6F 6F 00 03 01 61 00",
     "\"foo\", \"a\"", "\"foo\", \"a\""},
    {"ip_endpoint", 4, "ip_endpoint", "", "0A 00 00 01 02 1B C0 00 02 01 00 43",
     "10.0.0.1:539, 192.0.2.1:67", "\"10.0.0.1:539\", \"192.0.2.1:67\""},
    {"ip_endpoint v6", 6, "ip_endpoint", "",
     "20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 02 02 23", "[2001:db8::2]:547",
     "\"[2001:db8::2]:547\""},
};

TEST(ConverterRoundTrip, WireTextAndJSONFormsConvertIntoEachOther) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        // A new context for each row keeps the definition of tag 200 from one row out of the next.
        TestContext context(c.family);
        context.define("200", c.type, "probe", c.attributes);
        const std::vector<uint8_t> wire = bytes(c.wire);

        COptionPtr fromWire = context.create(200);
        readValue(fromWire, wire);
        EXPECT_EQ(fromWire->string(), c.text);
        EXPECT_EQ(fromWire->json(), c.json);
        // Both sides are compared as hex text, so a mismatch prints readable bytes.
        EXPECT_EQ(hex(writeValue(fromWire)), hex(wire));

        // A new option is needed for each form, because setting text adds to values already
        // present and would double the output.
        COptionPtr fromText = context.create(200);
        fromText->string(std::string(c.text));
        EXPECT_EQ(hex(writeValue(fromText)), hex(wire));
        EXPECT_EQ(fromText->string(), c.text);

        COptionPtr fromJSON = context.create(200);
        fromJSON->json(std::string(c.json));
        EXPECT_EQ(hex(writeValue(fromJSON)), hex(wire));
        EXPECT_EQ(fromJSON->json(), c.json);
    }
}

TEST(ConverterRoundTrip, WholeOptionsCarryTheirHeaderInTheFamilyWidths) {
    TestContext v4(4);
    v4.define("3", "ipaddress", "routers");
    COptionPtr routers = v4.create(3);
    routers->string(std::string("10.0.0.1, 10.0.0.2"));
    // Family 4 uses one byte each for tag and length: 03, then 08 for two addresses of 4 bytes.
    EXPECT_EQ(hex(writeOption(routers)), "03 08 0A 00 00 01 0A 00 00 02");

    TestContext v6(6);
    v6.define("23", "ipaddress", "dns-servers");
    COptionPtr servers = v6.create(23);
    servers->string(std::string("2001:db8::1"));
    // Family 6 uses two bytes each: 00 17 is tag 23 and 00 10 is a length of 16.
    EXPECT_EQ(hex(writeOption(servers)),
              "00 17 00 10 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01");
    COptionPtr back = v6.create(23);
    // Kept in a variable because the input context and fullInput both work on pointers into these
    // bytes.
    const std::vector<uint8_t> wire = writeOption(servers);
    COptionInputContext input(wire.data(), back.get());
    // The return value points just past the last byte read, so equality with the end shows that
    // header and value were consumed in full.
    EXPECT_EQ(back->fullInput(wire.data(), static_cast<uint32_t>(wire.size()), input),
              wire.data() + wire.size());
    EXPECT_EQ(back->string(), "2001:db8::1");
}

TEST(ConverterRoundTrip, EmptyValuesAreNotWrittenButControlOptionsAre) {
    TestContext context(4);
    context.define("3", "ipaddress", "routers");
    context.define("80", "control", "rapid-commit", "len_prefix_width=1");
    context.define("255", "control", "end");
    // With no value nothing is written, not even a header of 03 00.
    EXPECT_EQ(hex(writeOption(context.create(3))), "");
    // A control option has no value but is still written. With a length prefix that is tag 50 and
    // length 00, while 255, defined without one, is the single byte FF.
    EXPECT_EQ(hex(writeOption(context.create(80))), "50 00");
    EXPECT_EQ(hex(writeOption(context.create(255))), "FF");
}

} // namespace
