// class_a/standard/tests/CIPAddressTest.cpp
#include "class_a/standard/CIPAddress.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/HexBytes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Expected texts, sums, shifts, prefixes and numbers come from Python's ipaddress module
// (integers modulo 2^32 / 2^128); IPv6 texts follow RFC 5952, whose section 5 writes an
// IPv4-mapped address as ::ffff: and dotted decimal.

namespace {

using qel::CException;
using qel::CIPAddress;
using qel::test::expectFailure;

// The first text is the message shared by many failures and the next three are reasons.
// expectFailure takes them in that order, after the call that has to fail.
const char* const kIllegal = "Illegal operation.";
const char* const kRawAddr = "Unknown address types cannot provide raw address values.";
const char* const kMismatch = "Type mismatch between ip addresses.";
const char* const kNotSerialized = "Unknown address types cannot be serialized.";

// Gives a fresh address without family or bytes, used as an operand wherever the tables mark an
// address as not set.
CIPAddress unset() { return CIPAddress(CIPAddress::UNKNOWN); }

std::string hexOf(const CIPAddress& address) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    const uint8_t* bytes = address.raw_addr();
    for (size_t i = 0; i < address.addr_len(); ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

// The number of digits decides the family: 8 digits are 4 bytes and IPv4, 32 digits are 16 bytes
// and IPv6. Other lengths are refused by the constructor.
CIPAddress fromHex(const std::string& hex) {
    const std::vector<uint8_t> bytes = qel::test::hexBytes(hex);
    return CIPAddress(bytes.data(), bytes.size());
}

// ---------------------------------------------------------------------------------------------
// Text forms

struct V4Text {
    // Input as a user may write it. Leading zeros are allowed here and don't switch to octal:
    // "010" means 10, not 8.
    const char* text;
    const char* normal;
    // Fixed-width form: three digits per part, so its length is 15 characters for every IPv4
    // address.
    const char* fat;
};
const V4Text kV4Accepted[] = {
    {"192.168.001.010", "192.168.1.10", "192.168.001.010"},
    {"0.0.0.0", "0.0.0.0", "000.000.000.000"},
    {"255.255.255.255", "255.255.255.255", "255.255.255.255"},
    {"010.8.0.00", "10.8.0.0", "010.008.000.000"},
    {"000.000.000.000", "0.0.0.0", "000.000.000.000"},
    {"10.1.2.3", "10.1.2.3", "010.001.002.003"},
    {"10.0.0.1", "10.0.0.1", "010.000.000.001"},
    {"1.22.133.244", "1.22.133.244", "001.022.133.244"},
};

TEST(CIPAddressText, ReadsDottedDecimalWithUpToThreeDecimalDigitsPerPart) {
    for (const auto& c : kV4Accepted) {
        // The fixed-width and the normal text are both read back at the end of the loop, so each
        // output form must also be valid input that leads to the same address.
        CIPAddress address(c.text);
        EXPECT_EQ(address.family(), 4) << c.text;
        EXPECT_EQ(address.addr_len(), 4u) << c.text;
        EXPECT_EQ(address.string(), c.normal) << c.text;
        EXPECT_EQ(address.fat_string(), c.fat) << c.text;
        EXPECT_TRUE(CIPAddress::isValidText(c.text)) << c.text;
        EXPECT_EQ(CIPAddress(c.fat), address) << c.text;
        EXPECT_EQ(CIPAddress(address.string()), address) << c.text;
    }
}

// Near misses: a part above 255, too few or too many parts, empty parts, signs, blanks, a
// hexadecimal prefix and a prefix length. "0001" is refused for its fourth digit although its
// value would fit.
const char* const kV4Refused[] = {
    "256.1.1.1", "1.2.3", "1.2.3.4.", "1..2.3", "0001.2.3.4", " 1.2.3.4", "1.2.3.4 ",
    "1.2.3.4.5", "+1.2.3.4", "-1.2.3.4", "1.2.3.a", "", ".1.2.3", "999.1.1.1", "1.2.3.4\n",
    "0x1.2.3.4", "1,2,3,4", "1.2.3.1000", "1.2.3.256", "1.2.3.4/24", "localhost", ".", "...",
    "1.2.3.4:80", // holds ':' and is given to the IPv6 reader, which refuses it
};

TEST(CIPAddressText, RefusesBadDottedTextAndIsLeftNotSet) {
    for (const char* text : kV4Refused) {
        // Starts from a valid address so the test can see that a failed parse clears it. A caller
        // that catches the failure must not expect the old value to be there still.
        CIPAddress address("10.0.0.1");
        expectFailure([&] { address._set(text); }, "Cannot create an ip address.",
                      std::string("Text '") + text + "' is not a valid IP address.");
        EXPECT_FALSE(address.isSet()) << '"' << text << '"';
        EXPECT_EQ(address.addr_len(), 0u) << '"' << text << '"';
        EXPECT_FALSE(CIPAddress::isValidText(text)) << '"' << text << '"';
    }
}

struct V6Text {
    // Input spelling; upper case, leading zeros, "::" at different places and a dotted tail are
    // all represented in the table.
    const char* text;
    const char* normal;
    // Eight groups of four lower-case digits, 39 characters, with no dotted tail even for an
    // IPv4-mapped address.
    const char* fat;
};
// The normal form shortens the longest run of zero groups, and the first one on a tie:
// 1:0:0:2:0:0:3:4 becomes 1::2:0:0:3:4. A single zero group is written as 0, so "1:2:3:4:5:6:7::"
// comes back as 1:2:3:4:5:6:7:0. A dotted tail is read after any six groups but written only for
// mapped addresses.
const V6Text kV6Accepted[] = {
    {"::", "::", "0000:0000:0000:0000:0000:0000:0000:0000"},
    {"::1", "::1", "0000:0000:0000:0000:0000:0000:0000:0001"},
    {"1::", "1::", "0001:0000:0000:0000:0000:0000:0000:0000"},
    {"2001:db8::1", "2001:db8::1", "2001:0db8:0000:0000:0000:0000:0000:0001"},
    {"2001:DB8::1", "2001:db8::1", "2001:0db8:0000:0000:0000:0000:0000:0001"},
    {"2001:0db8:0000:0000:0000:0000:0000:0001", "2001:db8::1",
     "2001:0db8:0000:0000:0000:0000:0000:0001"},
    {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1", "2001:0db8:0000:0000:0001:0000:0000:0001"},
    {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8", "0001:0002:0003:0004:0005:0006:0007:0008"},
    {"1::8", "1::8", "0001:0000:0000:0000:0000:0000:0000:0008"},
    {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0", "0001:0002:0003:0004:0005:0006:0007:0000"},
    {"::2:3:4:5:6:7:8", "0:2:3:4:5:6:7:8", "0000:0002:0003:0004:0005:0006:0007:0008"},
    {"::ffff:10.1.2.3", "::ffff:10.1.2.3", "0000:0000:0000:0000:0000:ffff:0a01:0203"},
    {"::ffff:7f00:1", "::ffff:127.0.0.1", "0000:0000:0000:0000:0000:ffff:7f00:0001"},
    {"::10.1.2.3", "::a01:203", "0000:0000:0000:0000:0000:0000:0a01:0203"},
    {"64:ff9b::192.0.2.33", "64:ff9b::c000:221", "0064:ff9b:0000:0000:0000:0000:c000:0221"},
    {"fe80::1", "fe80::1", "fe80:0000:0000:0000:0000:0000:0000:0001"},
    {"ff02::1", "ff02::1", "ff02:0000:0000:0000:0000:0000:0000:0001"},
    {"0000:0000:0000:0000:0000:ffff:7F00:0001", "::ffff:127.0.0.1",
     "0000:0000:0000:0000:0000:ffff:7f00:0001"},
    {"1:0:0:2:0:0:3:4", "1::2:0:0:3:4", "0001:0000:0000:0002:0000:0000:0003:0004"},
    {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1", "2001:0db8:0000:0001:0001:0001:0001:0001"},
    {"0:0:1:0:0:0:1:0", "0:0:1::1:0", "0000:0000:0001:0000:0000:0000:0001:0000"},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
     "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
    {"fe80:0:0:0:200:f8ff:fe21:67cf", "fe80::200:f8ff:fe21:67cf",
     "fe80:0000:0000:0000:0200:f8ff:fe21:67cf"},
    {"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:102:304", "0001:0002:0003:0004:0005:0006:0102:0304"},
    {"::ffff:0.0.0.0", "::ffff:0.0.0.0", "0000:0000:0000:0000:0000:ffff:0000:0000"},
    {"0:0:0:0:0:0:0:0", "::", "0000:0000:0000:0000:0000:0000:0000:0000"},
    {"::0:0:1", "::1", "0000:0000:0000:0000:0000:0000:0000:0001"},
    {"2001:db8:0:0:0:0:2:1", "2001:db8::2:1", "2001:0db8:0000:0000:0000:0000:0002:0001"},
    {"2001:db8::0:1", "2001:db8::1", "2001:0db8:0000:0000:0000:0000:0000:0001"},
    {"1:0:0:0:0:0:0:0", "1::", "0001:0000:0000:0000:0000:0000:0000:0000"},
};

TEST(CIPAddressText, ReadsIPv6TextAndWritesBothForms) {
    for (const auto& c : kV6Accepted) {
        CIPAddress address(c.text);
        EXPECT_EQ(address.family(), 6) << c.text;
        EXPECT_EQ(address.addr_len(), 16u) << c.text;
        EXPECT_EQ(address.string(), c.normal) << c.text;
        EXPECT_EQ(address.fat_string(), c.fat) << c.text;
        EXPECT_TRUE(CIPAddress::isValidText(c.text)) << c.text;
        // Different spellings of one address must compare equal, so equality has to rest on the
        // bytes and not on the text that was read.
        EXPECT_EQ(CIPAddress(c.normal), address) << c.text;
        EXPECT_EQ(CIPAddress(c.fat), address) << c.text;
    }
}

// Python's ipaddress refuses all of these as well.
const char* const kV6Refused[] = {
    ":", ":::", "1:2:3:4:5:6:7:8:9", "1::2::3", "12345::", "g::1", "::ffff:1.2.3.256",
    "::ffff:1.2.3", "[::1]", " ::1", "::1 ", "1:2:3:4:5:6:7", ":1::", "1::2:", "::ffff:01.2.3.4",
    "1:2:3:4:5:6:7:8:", "::1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7::8", "1:2:3:4:5:6:7:8::", "::-1",
    "0x1::", "1:2:3:4:5:1.2.3.4", "1.2.3.4::",
    // not standard forms: a scope suffix and a port
    "fe80::1%eth0", "fe80::1%1", "[::1]:80",
};

TEST(CIPAddressText, RefusesMalformedIPv6TextAndIsLeftNotSet) {
    for (const char* text : kV6Refused) {
        // As with IPv4, the address is set beforehand so that the clearing on failure can be seen.
        // isValidText must agree with the parser while reporting its answer as a bool.
        CIPAddress address("::1");
        expectFailure([&] { address._set(text); }, "Cannot create an ip address.",
                      std::string("Text '") + text + "' is not a valid IP address.");
        EXPECT_FALSE(address.isSet()) << '"' << text << '"';
        EXPECT_FALSE(CIPAddress::isValidText(text)) << '"' << text << '"';
    }
}

struct BytesText {
    // The 16 bytes as 32 lower-case digits, which is also what hexOf() gives, so the same string
    // serves as input and as expected result.
    const char* hex;
    const char* normal;
    const char* fat;
};
// Random groups, about half of them zero, and every eighth IPv4-mapped.
const BytesText kV6Written[] = {
    {"00000000000000000000ffff99502b1a", "::ffff:153.80.43.26", "0000:0000:0000:0000:0000:ffff:9950:2b1a"},
    {"0000000000000000000000000000ffff", "::ffff", "0000:0000:0000:0000:0000:0000:0000:ffff"},
    {"000000ffffff0000000000ff0001aa73", "0:ff:ffff::ff:1:aa73", "0000:00ff:ffff:0000:0000:00ff:0001:aa73"},
    {"0000eee50000ea3a000000ffffffffff", "0:eee5:0:ea3a:0:ff:ffff:ffff", "0000:eee5:0000:ea3a:0000:00ff:ffff:ffff"},
    {"0001000000ff00000000b9eb00ff0001", "1:0:ff::b9eb:ff:1", "0001:0000:00ff:0000:0000:b9eb:00ff:0001"},
    {"ffff000000ff0000ffff000000000000", "ffff:0:ff:0:ffff::", "ffff:0000:00ff:0000:ffff:0000:0000:0000"},
    {"00000000b1110000000000000001ffff", "0:0:b111::1:ffff", "0000:0000:b111:0000:0000:0000:0001:ffff"},
    {"00010000ffff000000ff000000010000", "1:0:ffff:0:ff:0:1:0", "0001:0000:ffff:0000:00ff:0000:0001:0000"},
    {"00000000000000000000ffff719258ae", "::ffff:113.146.88.174", "0000:0000:0000:0000:0000:ffff:7192:58ae"},
    {"ffffc67ad33d0001000000ff00000000", "ffff:c67a:d33d:1:0:ff::", "ffff:c67a:d33d:0001:0000:00ff:0000:0000"},
    {"86e7000100010000ffff000000000000", "86e7:1:1:0:ffff::", "86e7:0001:0001:0000:ffff:0000:0000:0000"},
    {"b97300000000000000ff0001ffff0000", "b973::ff:1:ffff:0", "b973:0000:0000:0000:00ff:0001:ffff:0000"},
    {"000053b00000000000000000ffffffff", "0:53b0::ffff:ffff", "0000:53b0:0000:0000:0000:0000:ffff:ffff"},
    {"ffff000000003e69ffffffff00007bc4", "ffff::3e69:ffff:ffff:0:7bc4", "ffff:0000:0000:3e69:ffff:ffff:0000:7bc4"},
    {"ffff0000ffff0000000100ffb129ffff", "ffff:0:ffff:0:1:ff:b129:ffff", "ffff:0000:ffff:0000:0001:00ff:b129:ffff"},
    {"00ffffff000000000000000000000000", "ff:ffff::", "00ff:ffff:0000:0000:0000:0000:0000:0000"},
    {"00000000000000000000ffffb999fd00", "::ffff:185.153.253.0", "0000:0000:0000:0000:0000:ffff:b999:fd00"},
    {"932500010000ffff0000ffff000076a3", "9325:1:0:ffff:0:ffff:0:76a3", "9325:0001:0000:ffff:0000:ffff:0000:76a3"},
    {"00ff00000000e2650000000000ff0000", "ff::e265:0:0:ff:0", "00ff:0000:0000:e265:0000:0000:00ff:0000"},
    {"eb5d0000000100ff000000000000ffff", "eb5d:0:1:ff::ffff", "eb5d:0000:0001:00ff:0000:0000:0000:ffff"},
    {"883d000000000000ffff0000ffff00ff", "883d::ffff:0:ffff:ff", "883d:0000:0000:0000:ffff:0000:ffff:00ff"},
    {"00ffffff0000ffff0000d5ecc082ffff", "ff:ffff:0:ffff:0:d5ec:c082:ffff", "00ff:ffff:0000:ffff:0000:d5ec:c082:ffff"},
    {"0000000000ff00ff0000485800000000", "::ff:ff:0:4858:0:0", "0000:0000:00ff:00ff:0000:4858:0000:0000"},
    {"000007fb0001c2130001000000000000", "0:7fb:1:c213:1::", "0000:07fb:0001:c213:0001:0000:0000:0000"},
    {"00000000000000000000ffff1fb5c8db", "::ffff:31.181.200.219", "0000:0000:0000:0000:0000:ffff:1fb5:c8db"},
    {"ffff000000010000000000000c640001", "ffff:0:1::c64:1", "ffff:0000:0001:0000:0000:0000:0c64:0001"},
    {"00000000000000000001000000ff00ff", "::1:0:ff:ff", "0000:0000:0000:0000:0001:0000:00ff:00ff"},
    {"000054ed000100000001000000000000", "0:54ed:1:0:1::", "0000:54ed:0001:0000:0001:0000:0000:0000"},
    {"00000000ffff000000ff00000000ffff", "::ffff:0:ff:0:0:ffff", "0000:0000:ffff:0000:00ff:0000:0000:ffff"},
    {"0000000000000001000100000001ffff", "::1:1:0:1:ffff", "0000:0000:0000:0001:0001:0000:0001:ffff"},
    {"0000ffff00000000ffff6017000000ff", "0:ffff::ffff:6017:0:ff", "0000:ffff:0000:0000:ffff:6017:0000:00ff"},
    {"00000000000000000000ffffdc291814", "::ffff:220.41.24.20", "0000:0000:0000:0000:0000:ffff:dc29:1814"},
    {"81c800ff0000000100ffffff00000001", "81c8:ff:0:1:ff:ffff:0:1", "81c8:00ff:0000:0001:00ff:ffff:0000:0001"},
    {"0000000000005fbf00ff0000ffff0001", "::5fbf:ff:0:ffff:1", "0000:0000:0000:5fbf:00ff:0000:ffff:0001"},
    {"000000ff0000ffff00ff0001000100ff", "0:ff:0:ffff:ff:1:1:ff", "0000:00ff:0000:ffff:00ff:0001:0001:00ff"},
    {"000000000000000000000000000100ff", "::1:ff", "0000:0000:0000:0000:0000:0000:0001:00ff"},
    {"ffff0001000000010001a00c00000000", "ffff:1:0:1:1:a00c::", "ffff:0001:0000:0001:0001:a00c:0000:0000"},
    {"000000019d91000000000001380c0000", "0:1:9d91::1:380c:0", "0000:0001:9d91:0000:0000:0001:380c:0000"},
    {"000000000000ffff00000000000000ff", "::ffff:0:0:0:ff", "0000:0000:0000:ffff:0000:0000:0000:00ff"},
    {"00000000000000000000ffff50cdbbb8", "::ffff:80.205.187.184", "0000:0000:0000:0000:0000:ffff:50cd:bbb8"},
    {"0000ffff0000824b19a7000000ff0000", "0:ffff:0:824b:19a7:0:ff:0", "0000:ffff:0000:824b:19a7:0000:00ff:0000"},
    {"00000000000000000000000000ff0000", "::ff:0", "0000:0000:0000:0000:0000:0000:00ff:0000"},
    {"0000000000010000ffff0000000000ff", "::1:0:ffff:0:0:ff", "0000:0000:0001:0000:ffff:0000:0000:00ff"},
    {"cffd0000a48d00000000ffff00002566", "cffd:0:a48d::ffff:0:2566", "cffd:0000:a48d:0000:0000:ffff:0000:2566"},
    {"00000000ffff000000000000000000ff", "0:0:ffff::ff", "0000:0000:ffff:0000:0000:0000:0000:00ff"},
    {"0000ffff00ff00010000ffff000000ff", "0:ffff:ff:1:0:ffff:0:ff", "0000:ffff:00ff:0001:0000:ffff:0000:00ff"},
    {"00000000000000ff00ffffff0000ffff", "::ff:ff:ffff:0:ffff", "0000:0000:0000:00ff:00ff:ffff:0000:ffff"},
};

TEST(CIPAddressText, WritesTheCompressedFormOfAnyIPv6Bytes) {
    for (const auto& c : kV6Written) {
        // The address is built from bytes, so the writer is tested without the reader. Only then
        // are both texts parsed, and their bytes compared with the original digits; an error in
        // one direction can't hide behind the other.
        const CIPAddress address = fromHex(c.hex);
        EXPECT_EQ(address.string(), c.normal) << c.hex;
        EXPECT_EQ(address.fat_string(), c.fat) << c.hex;
        EXPECT_EQ(hexOf(CIPAddress(address.string())), c.hex) << c.hex;
        EXPECT_EQ(hexOf(CIPAddress(address.fat_string())), c.hex) << c.hex;
    }
}

TEST(CIPAddressText, FixedWidthTextsSortLikeTheirAddresses) {
    std::vector<CIPAddress> v6;
    for (const auto& c : kV6Written)
        v6.push_back(fromHex(c.hex));
    std::vector<CIPAddress> v4;
    for (const char* text : {"10.0.0.9", "10.0.0.10", "9.255.255.255", "192.168.1.1", "0.0.0.0",
                             "255.255.255.255", "128.0.0.0", "127.255.255.255", "10.0.1.0"})
        v4.push_back(CIPAddress(text));
    for (auto* list : {&v4, &v6}) {
        auto byAddress = *list;
        std::sort(byAddress.begin(), byAddress.end());
        auto byText = *list;
        std::sort(byText.begin(), byText.end(), [](const CIPAddress& a, const CIPAddress& b) {
            return a.fat_string() < b.fat_string();
        });
        // Guards the loop below, which indexes both lists with the size of the first.
        ASSERT_EQ(byAddress.size(), byText.size());
        for (size_t i = 0; i < byAddress.size(); ++i)
            EXPECT_EQ(byAddress[i].string(), byText[i].string()) << "position " << i;
    }
}

TEST(CIPAddressText, FixedWidthTextsOfEveryByteValueInEveryPlace) {
    // The oracle is printf's zero-padded decimal and hexadecimal.
    for (unsigned value = 0; value < 256; ++value) {
        // One byte takes each value in turn while its neighbours keep distinct values, so a byte
        // written at the wrong place would be noticed.
        for (int place = 0; place < 4; ++place) {
            uint8_t bytes[4] = {1, 2, 3, 4};
            bytes[place] = static_cast<uint8_t>(value);
            char expected[16];
            std::snprintf(expected, sizeof expected, "%03u.%03u.%03u.%03u", bytes[0], bytes[1],
                          bytes[2], bytes[3]);
            EXPECT_EQ(CIPAddress(bytes, 4).fat_string(), expected);
        }
        for (int place = 0; place < 16; ++place) {
            uint8_t bytes[16];
            for (int i = 0; i < 16; ++i)
                bytes[i] = static_cast<uint8_t>(0x11 * i);
            bytes[place] = static_cast<uint8_t>(value);
            // Eight groups of four digits, seven colons and the terminating zero make 40.
            char expected[40];
            // Each pair of bytes forms one group with the earlier byte on top: 0x22 and 0x33
            // become 0x2233, as network order requires.
            std::snprintf(expected, sizeof expected, "%04x:%04x:%04x:%04x:%04x:%04x:%04x:%04x",
                          bytes[0] << 8 | bytes[1], bytes[2] << 8 | bytes[3],
                          bytes[4] << 8 | bytes[5], bytes[6] << 8 | bytes[7],
                          bytes[8] << 8 | bytes[9], bytes[10] << 8 | bytes[11],
                          bytes[12] << 8 | bytes[13], bytes[14] << 8 | bytes[15]);
            EXPECT_EQ(CIPAddress(bytes, 16).fat_string(), expected);
        }
    }
}

TEST(CIPAddressText, TextWithAZeroByteIsNoAddress) {
    // The explicit lengths keep the zero byte and what follows it; built from the pointer alone,
    // the strings would end at the zero and be valid addresses. The second one carries a ':'
    // behind the zero, where a search through the whole string finds it but a reader of C strings
    // doesn't.
    const std::string texts[] = {std::string("1.2.3.4\0", 8), std::string("1.2.3.4\0:", 9),
                                 std::string("::1\0", 4), std::string("::1\0garbage", 11)};
    for (const auto& text : texts) {
        // Message arguments are zero-terminated texts: the reason shows the text up to the zero.
        const std::string reason =
            "Text '" + std::string(text.c_str()) + "' is not a valid IP address.";
        CIPAddress address("10.0.0.1");
        expectFailure([&] { address.string(text); }, "Cannot create an ip address.", reason);
        EXPECT_FALSE(address.isSet());
        EXPECT_FALSE(CIPAddress::isValidText(text));
        expectFailure([&] { CIPAddress{text}; }, "Cannot create an ip address.", reason);
    }
}

TEST(CIPAddressText, NullTextIsRefused) {
    CIPAddress address("10.0.0.1");
    // The cast picks the character pointer overload of _set, since a bare nullptr has no such
    // type. The message shows a null text as an empty one, and the address is cleared as for other
    // bad text.
    expectFailure([&] { address._set(static_cast<const char*>(nullptr)); },
                  "Cannot create an ip address.", "Text '' is not a valid IP address.");
    EXPECT_FALSE(address.isSet());
}

TEST(CIPAddressText, ValueObjectSlotsReadAndWriteTheNormalForm) {
    CIPAddress address(CIPAddress::UNKNOWN);
    // The calls go through the base class reference, so this checks that generic code which knows
    // only CObject gets the address behaviour.
    qel::CObject& object = address;
    object.fromString("2001:DB8:0::1");
    EXPECT_EQ(object.toString(), "2001:db8::1");
    object.string("10.0.0.7");
    EXPECT_EQ(object.string(), "10.0.0.7");
    // The failed read leaves the address not set, and the next check relies on this: writing it as
    // text now fails too.
    expectFailure([&] { object.fromString("10.0.0"); }, "Cannot create an ip address.",
                  "Text '10.0.0' is not a valid IP address.");
    expectFailure([&] { object.toString(); }, kIllegal, kNotSerialized);
}

// ---------------------------------------------------------------------------------------------
// Construction and raw access

TEST(CIPAddressConstruction, FamilyGivesTheZeroAddressOrNotSet) {
    // A family number alone gives an address of zero bytes. 255 gives one that is not set, which
    // differs from zero: it has length 0 and no text.
    const CIPAddress v4(4), v6(6), none(255);
    EXPECT_EQ(v4.string(), "0.0.0.0");
    EXPECT_EQ(v6.string(), "::");
    EXPECT_TRUE(v4.isSet());
    EXPECT_FALSE(none.isSet());
    EXPECT_EQ(none.family(), 255);
    EXPECT_EQ(none.addr_len(), 0u);
    EXPECT_EQ(v4.addr_family(), AF_INET);
    EXPECT_EQ(v6.addr_family(), AF_INET6);
}

// The name labels the row in a failure message, because the address that is not set can't be
// written as text.
struct ZeroCase {
    const char* name;
    CIPAddress address;
    bool zero;
};

TEST(CIPAddressConstruction, IsZeroForTheAnyAddressesAndAnAddressNotSet) {
    const ZeroCase cases[] = {
        {"0.0.0.0", CIPAddress("0.0.0.0"), true},
        {"::", CIPAddress("::"), true},
        {"IPv4 of the family", CIPAddress(4), true},
        {"IPv6 of the family", CIPAddress(6), true},
        {"not set", CIPAddress(255), true},
        {"lowest bit", CIPAddress("0.0.0.1"), false},
        {"highest bit", CIPAddress("128.0.0.0"), false},
        {"IPv6 loopback", CIPAddress("::1"), false},
        {"mapped any", CIPAddress("::ffff:0.0.0.0"), false},
        {"documentation prefix", CIPAddress("2001:db8::"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.address.isZero(), c.zero) << c.name;
}

TEST(CIPAddressConstruction, ValueInNetworkOrder) {
    // htonl puts the bytes in memory as 10, 1, 2, 3 whatever the byte order of the machine.
    const uint32_t value = htonl(0x0A010203);
    EXPECT_EQ(CIPAddress(value, 4).string(), "10.1.2.3");
    // For IPv6 the four bytes go to the end and the rest is zero. No ffff marker is added, so this
    // is not the IPv4-mapped form that mapTo(6) would give.
    EXPECT_EQ(CIPAddress(value, 6).fat_string(), "0000:0000:0000:0000:0000:0000:0a01:0203");
    // With another family the value is dropped, and no failure is raised.
    const CIPAddress other(value, 255);
    EXPECT_FALSE(other.isSet());
}

TEST(CIPAddressConstruction, BytesAndSocketAddresses) {
    in_addr v4{};
    ASSERT_EQ(inet_pton(AF_INET, "192.0.2.1", &v4), 1);
    in6_addr v6{};
    ASSERT_EQ(inet_pton(AF_INET6, "2001:db8::7", &v6), 1);

    EXPECT_EQ(CIPAddress(v4).string(), "192.0.2.1");
    EXPECT_EQ(CIPAddress(v6).string(), "2001:db8::7");
    EXPECT_EQ(CIPAddress(&v4, 4).string(), "192.0.2.1");
    EXPECT_EQ(CIPAddress(&v6, 16).string(), "2001:db8::7");
    // Comparing memory shows that the bytes keep network order, which the text alone would confirm
    // only through the writer.
    EXPECT_EQ(std::memcmp(CIPAddress(v6).raw_addr(), &v6, 16), 0);

    // One object takes IPv6, IPv4 and text in turn, so each assignment has to replace the family
    // and length together with the bytes.
    CIPAddress address(255);
    address = v6;
    EXPECT_EQ(address.family(), 6);
    address = v4;
    EXPECT_EQ(address.family(), 4);
    EXPECT_EQ(address.string(), "192.0.2.1");
    address = "fe80::2";
    EXPECT_EQ(address.string(), "fe80::2");
}

TEST(CIPAddressConstruction, SetRefusesOtherLengthsAndLeavesNotSet) {
    // Seventeen bytes, so that the longest wrong length tried below still lies within the array.
    const uint8_t bytes[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    // Only 4 and 16 name a family. The values next to them, 3, 5, 15 and 17, catch a check that
    // tests a range instead of the exact length.
    for (size_t length : {0u, 1u, 3u, 5u, 8u, 15u, 17u}) {
        CIPAddress address("10.0.0.1");
        expectFailure([&] { address.set(bytes, length); }, kIllegal,
                      "Address length does not match any known address type.");
        EXPECT_FALSE(address.isSet()) << length;
    }
    CIPAddress address("10.0.0.1");
    // A null pointer is refused even with a valid length, and with the same reason as a wrong
    // length. The former value is lost here as well.
    expectFailure([&] { address.set(nullptr, 4); }, kIllegal,
                  "Address length does not match any known address type.");
    EXPECT_FALSE(address.isSet());
}

// The source lies inside the address being changed, so set() must not clear or overwrite its
// storage before the bytes have been taken.
TEST(CIPAddressConstruction, SetFromItsOwnBytes) {
    CIPAddress address("2001:db8::42");
    address.set(address.raw_addr(), 16);
    EXPECT_EQ(address.string(), "2001:db8::42");
    // The last four bytes of 2001:db8::42 are 0, 0, 0 and 0x42, which is 66. Source and target
    // overlap, and the family changes from IPv6 to IPv4 in the same call.
    address.set(address.raw_addr() + 12, 4);
    EXPECT_EQ(address.string(), "0.0.0.66");
}

TEST(CIPAddressConstruction, ResetAnyAndLoopbackKeepOrSetTheFamily) {
    CIPAddress address("10.9.8.7");
    // set_inaddr_any() and setLoopback() keep the current family and choose the value to suit it,
    // while reset() takes the family as its argument. The order of calls shows this: after
    // reset(6), the same setLoopback() gives ::1 instead of 127.0.0.1.
    address.set_inaddr_any();
    EXPECT_EQ(address.string(), "0.0.0.0");
    address.setLoopback();
    EXPECT_EQ(address.string(), "127.0.0.1");
    address.reset(6);
    EXPECT_EQ(address.string(), "::");
    address.setLoopback();
    EXPECT_EQ(address.string(), "::1");
    address = "2001:db8::9";
    address.set_inaddr_any();
    EXPECT_EQ(address.string(), "::");
    address.reset(4);
    EXPECT_EQ(address.string(), "0.0.0.0");
    address.reset(255);
    EXPECT_FALSE(address.isSet());
}

TEST(CIPAddressConstruction, CopiesAreIndependentValues) {
    CIPAddress original("10.0.0.1");
    CIPAddress copy(original);
    CIPAddress assigned(255);
    assigned = original;
    // Changing the source after both copies were made would show if they shared its storage.
    ++original;
    EXPECT_EQ(copy.string(), "10.0.0.1");
    EXPECT_EQ(assigned.string(), "10.0.0.1");
    EXPECT_EQ(original.string(), "10.0.0.2");
    // Self-assignment has to keep the value; clearing the target before copying would lose it.
    assigned = assigned;
    EXPECT_EQ(assigned.string(), "10.0.0.1");
}

struct UnsetCase {
    // Name the failure must report. It is the method that detected the problem, which need not be
    // the one the caller used.
    const char* method;
    // Type text of the object pointer. Methods that only read report a pointer to const, and
    // methods that change the address a plain pointer.
    const char* className;
    const char* reason;
    // The call under test, wrapped so that methods with different return types fit one table.
    std::function<void(CIPAddress&)> call;
};

TEST(CIPAddressFailures, AnAddressThatIsNotSetRefusesWhatNeedsItsBytes) {
    const UnsetCase cases[] = {
        {"CIPAddress::raw_addr", "qel::CIPAddress const*", kRawAddr,
         [](CIPAddress& a) { static_cast<const CIPAddress&>(a).raw_addr(); }},
        {"CIPAddress::raw_addr", "qel::CIPAddress const*", kRawAddr,
         [](CIPAddress& a) { a.raw_addr(); }},
        {"CIPAddress::addr_family", "qel::CIPAddress const*",
         "Unknown address types do not have an address family.",
         [](CIPAddress& a) { a.addr_family(); }},
        {"CIPAddress::string", "qel::CIPAddress const*", kNotSerialized,
         [](CIPAddress& a) { a.string(); }},
        {"CIPAddress::fat_string", "qel::CIPAddress const*", kNotSerialized,
         [](CIPAddress& a) { a.fat_string(); }},
        {"CIPAddress::set_inaddr_any", "qel::CIPAddress*",
         "Unknown address types do not have an 'any' value.",
         [](CIPAddress& a) { a.set_inaddr_any(); }},
        {"CIPAddress::setLoopback", "qel::CIPAddress*",
         "Unknown address types do not have a loopback value.",
         [](CIPAddress& a) { a.setLoopback(); }},
    };
    for (const auto& c : cases) {
        CIPAddress address(255);
        // The exception is returned for further checks on where it came from. It holds the address
        // of the object, so it is compared while that object is still alive.
        const CException e = expectFailure([&] { c.call(address); }, kIllegal, c.reason);
        EXPECT_EQ(e.method(), c.method);
        EXPECT_EQ(e.className(), c.className) << c.method;
        EXPECT_EQ(e.object(), &address) << c.method;
        EXPECT_EQ(e.module(), "standard") << c.method;
        EXPECT_EQ(e.file(), "class_a/standard/CIPAddress.cpp") << c.method;
        EXPECT_EQ(e.severity(), CException::Error) << c.method;
        EXPECT_EQ(e.errorCode(), 0) << c.method;
        // A refused call must not set a family as a side effect.
        EXPECT_FALSE(address.isSet()) << c.method;
    }
}

TEST(CIPAddressFailures, ParseFailureNamesTheAddressAndItsMethod) {
    CIPAddress address(4);
    const CException e = expectFailure([&] { address._set("1.2.3.x"); },
                                       "Cannot create an ip address.",
                                       "Text '1.2.3.x' is not a valid IP address.");
    EXPECT_EQ(e.method(), "CIPAddress::_set");
    EXPECT_EQ(e.className(), "qel::CIPAddress*");
    EXPECT_EQ(e.object(), &address);
    EXPECT_EQ(e.module(), "standard");
}

TEST(CIPAddressFailures, ReadersThatNeverFail) {
    const CIPAddress none(255);
    EXPECT_EQ(none.family(), 255);
    EXPECT_FALSE(none.isSet());
    EXPECT_EQ(none.addr_len(), 0u);
    EXPECT_EQ(none.toDouble(), 0.0);
    EXPECT_EQ(none.category(), CIPAddress::ANY);
    EXPECT_EQ(none.scope(), CIPAddress::GLOBAL);
    EXPECT_FALSE(none.isV6MappedV4());
    EXPECT_FALSE(none.isNodeLocal());
    EXPECT_FALSE(none.isLinkLocal());
    EXPECT_FALSE(none.isSiteLocal());
}

// ---------------------------------------------------------------------------------------------
// Equality and ordering

struct OrderCase {
    const char* a;
    const char* b;
    int order; // -1: a < b, 0: equal, 1: a > b
};
const OrderCase kOrder[] = {
    {"10.0.0.1", "10.0.0.1", 0},
    {"10.0.0.1", "10.0.0.2", -1},
    {"10.0.1.0", "10.0.0.255", 1},
    {"0.0.0.128", "0.0.0.127", 1}, // bytes compare unsigned
    {"128.0.0.0", "127.255.255.255", 1},
    {"255.255.255.255", "::", -1}, // every IPv4 address comes first
    {"::", "255.255.255.255", 1},
    {"1.2.3.4", "::ffff:1.2.3.4", -1},
    {"::1", "::1", 0},
    {"8000::", "7fff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 1},
    {"2001:db8::1", "2001:db8::1:0", -1},
    {"ff02::1", "fe80::1", 1},
    {"0.0.0.0", "0.0.0.0", 0},
};

TEST(CIPAddressOrder, OrdersByFamilyThenByValue) {
    // All six operators are derived from one number per row, so they must agree with each other as
    // well as with the table.
    for (const auto& c : kOrder) {
        const CIPAddress a(c.a), b(c.b);
        const std::string row = std::string(c.a) + " vs " + c.b;
        EXPECT_EQ(a == b, c.order == 0) << row;
        EXPECT_EQ(a != b, c.order != 0) << row;
        EXPECT_EQ(a < b, c.order < 0) << row;
        EXPECT_EQ(a > b, c.order > 0) << row;
        EXPECT_EQ(a <= b, c.order <= 0) << row;
        EXPECT_EQ(a >= b, c.order >= 0) << row;
    }
}

TEST(CIPAddressOrder, AddressesThatAreNotSet) {
    const CIPAddress none(255), other(255), set("10.0.0.1");
    // Different families settle equality at once, so comparing a set address with an unset one is
    // allowed.
    EXPECT_FALSE(none == set);
    EXPECT_FALSE(set == none);
    EXPECT_TRUE(none != set);
    // Two unset addresses have the same family, so the bytes are needed to decide, and reading
    // them raises the failure. Test isSet() before comparing addresses that may both be unset.
    expectFailure([&] { (void)(none == other); }, kIllegal, kRawAddr);
    const char* const kCompare = "Cannot compare ip addresses of unknown type.";
    const CException e = expectFailure([&] { (void)(none < set); }, kIllegal, kCompare);
    // The reported method is operator> although the caller wrote <, because the comparison is
    // answered through that operator.
    EXPECT_EQ(e.method(), "CIPAddress::operator>");
    EXPECT_EQ(e.className(), "qel::CIPAddress const*");
    expectFailure([&] { (void)(set < none); }, kIllegal, kCompare);
    expectFailure([&] { (void)(set > none); }, kIllegal, kCompare);
    expectFailure([&] { (void)(none > other); }, kIllegal, kCompare);
    expectFailure([&] { (void)(none >= other); }, kIllegal, kCompare);
    // Unlike >=, this one fails with the raw address reason, the same that == gives for two unset
    // addresses. Code that catches these failures can't rely on one reason for every ordering
    // operator.
    expectFailure([&] { (void)(none <= other); }, kIllegal, kRawAddr);
}

// ---------------------------------------------------------------------------------------------
// Arithmetic and bitwise operations

struct ArithmeticCase {
    const char* a;
    const char* b;
    const char* sum;
    const char* difference;
    const char* orResult;
    const char* andResult;
    const char* xorResult;
};
const ArithmeticCase kArithmetic[] = {
    {"255.255.255.255", "0.0.0.1", "0.0.0.0", "255.255.255.254", "255.255.255.255", "0.0.0.1", "255.255.255.254"},
    {"0.0.0.0", "0.0.0.1", "0.0.0.1", "255.255.255.255", "0.0.0.1", "0.0.0.0", "0.0.0.1"},
    {"10.0.0.255", "0.0.0.1", "10.0.1.0", "10.0.0.254", "10.0.0.255", "0.0.0.1", "10.0.0.254"},
    {"192.168.1.77", "0.0.1.200", "192.168.3.21", "192.167.255.133", "192.168.1.205", "0.0.1.72", "192.168.0.133"},
    {"128.0.0.0", "128.0.0.0", "0.0.0.0", "0.0.0.0", "128.0.0.0", "128.0.0.0", "0.0.0.0"},
    {"1.2.3.4", "4.3.2.1", "5.5.5.5", "252.255.1.3", "5.3.3.5", "0.2.2.0", "5.1.1.5"},
    {"255.255.255.0", "0.0.0.255", "255.255.255.255", "255.255.254.1", "255.255.255.255", "0.0.0.0", "255.255.255.255"},
    {"::", "::1", "::1", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "::1", "::", "::1"},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "::1", "::", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "::1", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe"},
    {"::ffff:ffff:ffff:ffff", "::1", "0:0:0:1::", "::ffff:ffff:ffff:fffe", "::ffff:ffff:ffff:ffff", "::1", "::ffff:ffff:ffff:fffe"},
    {"2001:db8::ff", "::1", "2001:db8::100", "2001:db8::fe", "2001:db8::ff", "::1", "2001:db8::fe"},
    {"8000::", "8000::", "::", "::", "8000::", "8000::", "::"},
    {"2001:db8:1::", "ffff::1", "2000:db8:1::1", "2002:db8:0:ffff:ffff:ffff:ffff:ffff", "ffff:db8:1::1", "2001::", "dffe:db8:1::1"},
    {"fe80::1234:5678", "::ffff:0:0", "fe80::ffff:1234:5678", "fe7f:ffff:ffff:ffff:ffff:1:1234:5678", "fe80::ffff:1234:5678", "::", "fe80::ffff:1234:5678"},
    {"1::", "0:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "1:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "::1", "1:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "::", "1:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
};

TEST(CIPAddressArithmetic, WrapsAroundLikeIntegersOfTheFamilysWidth) {
    for (const auto& c : kArithmetic) {
        const std::string row = std::string(c.a) + " with " + c.b;
        const CIPAddress a(c.a), b(c.b);
        EXPECT_EQ((a + b).string(), c.sum) << row;
        EXPECT_EQ((a - b).string(), c.difference) << row;
        EXPECT_EQ((a | b).string(), c.orResult) << row;
        EXPECT_EQ((a & b).string(), c.andResult) << row;
        EXPECT_EQ((a ^ b).string(), c.xorResult) << row;
        // The binary operators work on a copy, so both operands must still have their first
        // values.
        EXPECT_EQ(a.string(), CIPAddress(c.a).string()) << row;
        EXPECT_EQ(b.string(), CIPAddress(c.b).string()) << row;

        CIPAddress x(c.a);
        EXPECT_EQ((x += b).string(), c.sum) << row;
        EXPECT_EQ((x -= b).string(), CIPAddress(c.a).string()) << row;
        EXPECT_EQ((x -= b).string(), c.difference) << row;
        CIPAddress y(c.a);
        EXPECT_EQ((y |= b).string(), c.orResult) << row;
        // Each operator needs the starting value again, because the one before it changed the
        // address in place.
        y = a;
        EXPECT_EQ((y &= b).string(), c.andResult) << row;
        y = a;
        EXPECT_EQ((y ^= b).string(), c.xorResult) << row;
    }
}

TEST(CIPAddressArithmetic, AnAddressCombinedWithItself) {
    CIPAddress a("2001:db8::8000");
    // Operand and target are the same object, so a byte must not be read again after it was
    // changed. Doubling group by group gives 2001 to 4002, 0db8 to 1b70, and 8000 to 0 with a
    // carry into the group before it.
    a += a;
    EXPECT_EQ(a.string(), "4002:1b70::1:0");
    a -= a;
    EXPECT_EQ(a.string(), "::");
    CIPAddress b("10.1.2.3");
    b ^= b;
    EXPECT_EQ(b.string(), "0.0.0.0");
}

struct StepCase {
    const char* from;
    const char* next;
    const char* previous;
};
const StepCase kSteps[] = {
    {"255.255.255.255", "0.0.0.0", "255.255.255.254"},
    {"0.0.0.0", "0.0.0.1", "255.255.255.255"},
    {"10.0.0.255", "10.0.1.0", "10.0.0.254"},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "::", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe"},
    {"::", "::1", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
    {"2001:db8::ffff", "2001:db8::1:0", "2001:db8::fffe"},
    {"::ffff:ffff:ffff:ffff", "0:0:0:1::", "::ffff:ffff:ffff:fffe"},
};

TEST(CIPAddressArithmetic, IncrementAndDecrementWrap) {
    for (const auto& c : kSteps) {
        CIPAddress a(c.from);
        // Prefix forms return the new value. The three calls go up once and down twice, so they
        // end one below the start.
        EXPECT_EQ((++a).string(), c.next) << c.from;
        EXPECT_EQ((--a).string(), c.from) << c.from;
        EXPECT_EQ((--a).string(), c.previous) << c.from;
        CIPAddress b(c.from);
        // Postfix forms return the value from before the step, so the result and the address are
        // checked separately.
        EXPECT_EQ((b++).string(), c.from) << c.from;
        EXPECT_EQ(b.string(), c.next) << c.from;
        EXPECT_EQ((b--).string(), c.next) << c.from;
        EXPECT_EQ(b.string(), c.from) << c.from;
    }
}

struct MixedCase {
    // The compound operator is expected even for the rows that use a binary one, since a + b does
    // its work through += on a copy.
    const char* method;
    std::function<void(CIPAddress&, const CIPAddress&)> apply;
};

TEST(CIPAddressArithmetic, OperandsOfDifferentFamiliesAreRefused) {
    const MixedCase cases[] = {
        {"CIPAddress::operator+=", [](CIPAddress& a, const CIPAddress& b) { a += b; }},
        {"CIPAddress::operator-=", [](CIPAddress& a, const CIPAddress& b) { a -= b; }},
        {"CIPAddress::operator|=", [](CIPAddress& a, const CIPAddress& b) { a |= b; }},
        {"CIPAddress::operator&=", [](CIPAddress& a, const CIPAddress& b) { a &= b; }},
        {"CIPAddress::operator^=", [](CIPAddress& a, const CIPAddress& b) { a ^= b; }},
        {"CIPAddress::operator+=", [](CIPAddress& a, const CIPAddress& b) { (void)(a + b); }},
        {"CIPAddress::operator-=", [](CIPAddress& a, const CIPAddress& b) { (void)(a - b); }},
        {"CIPAddress::operator|=", [](CIPAddress& a, const CIPAddress& b) { (void)(a | b); }},
        {"CIPAddress::operator&=", [](CIPAddress& a, const CIPAddress& b) { (void)(a & b); }},
        {"CIPAddress::operator^=", [](CIPAddress& a, const CIPAddress& b) { (void)(a ^ b); }},
    };
    // Both directions of a family mismatch, and an unset address on either side. A null entry
    // means not set.
    const char* const pairs[][2] = {
        {"10.1.2.3", "2001:db8::1"}, {"2001:db8::1", "10.1.2.3"}, {"10.1.2.3", nullptr},
        {"::1", nullptr}, {nullptr, "10.1.2.3"},
    };
    for (const auto& c : cases) {
        for (const auto& p : pairs) {
            CIPAddress a = p[0] ? CIPAddress(p[0]) : unset();
            const CIPAddress b = p[1] ? CIPAddress(p[1]) : unset();
            // Taken before the call, to show that the refusal comes before a byte is changed.
            const CIPAddress before(a);
            const CException e = expectFailure([&] { c.apply(a, b); }, kIllegal, kMismatch);
            EXPECT_EQ(e.method(), c.method);
            EXPECT_EQ(e.className(), "qel::CIPAddress*") << c.method;
            EXPECT_EQ(a.family(), before.family()) << c.method;
            // An unset address equals no other unset one without a failure, so the values are
            // compared only when there are bytes to compare.
            if (a.isSet()) {
                EXPECT_EQ(a, before) << c.method;
            }
        }
    }
}

TEST(CIPAddressArithmetic, AddressesThatAreNotSetRaiseTheRawAddressFailure) {
    // Both operands are unset here, so their families match and the mismatch check lets them pass.
    // The failure then comes from raw_addr(), the first place that needs the bytes, and that name
    // is reported for each operator.
    const std::function<void(CIPAddress&)> calls[] = {
        [](CIPAddress& a) { a += unset(); }, [](CIPAddress& a) { a -= unset(); },
        [](CIPAddress& a) { ++a; },          [](CIPAddress& a) { --a; },
        [](CIPAddress& a) { a++; },          [](CIPAddress& a) { a--; },
        [](CIPAddress& a) { a |= unset(); }, [](CIPAddress& a) { a &= unset(); },
        [](CIPAddress& a) { a ^= unset(); }, [](CIPAddress& a) { ~a; },
        [](CIPAddress& a) { a <<= 1; },      [](CIPAddress& a) { a >>= 1; },
    };
    // The calls have no name to print, so a failure is found by its position in the list.
    int row = 0;
    for (const auto& call : calls) {
        CIPAddress a(255);
        const CException e = expectFailure([&] { call(a); }, kIllegal, kRawAddr);
        EXPECT_EQ(e.method(), "CIPAddress::raw_addr") << "row " << row;
        EXPECT_FALSE(a.isSet()) << "row " << row;
        ++row;
    }
}

TEST(CIPAddressBits, ComplementChangesTheAddressAndReturnsACopy) {
    CIPAddress mask("255.255.255.0");
    // This operator changes its operand, unlike the usual ~ on numbers. Callers who still need the
    // mask have to copy it first.
    CIPAddress result = ~mask;
    EXPECT_EQ(mask.string(), "0.0.0.255");
    EXPECT_EQ(result.string(), "0.0.0.255");
    // Stepping the result must leave the mask alone, which shows that a separate copy was
    // returned.
    ++result;
    EXPECT_EQ(mask.string(), "0.0.0.255");
    CIPAddress v6("ffff:ffff:ffff:ffff::");
    EXPECT_EQ((~v6).string(), "::ffff:ffff:ffff:ffff");
    EXPECT_EQ(v6.string(), "::ffff:ffff:ffff:ffff");
}

struct ShiftCase {
    const char* address;
    // Unsigned and 64 bits wide, so counts far beyond the address width can be written.
    uint64_t bits;
    const char* left;
    const char* right;
};
const ShiftCase kShifts[] = {
    {"1.2.3.4", 0, "1.2.3.4", "1.2.3.4"},
    {"1.2.3.4", 4, "16.32.48.64", "0.16.32.48"},
    {"1.2.3.4", 9, "4.6.8.0", "0.0.129.1"},
    {"128.0.0.1", 1, "0.0.0.2", "64.0.0.0"},
    {"255.255.255.255", 31, "128.0.0.0", "0.0.0.1"},
    {"255.255.255.255", 32, "0.0.0.0", "0.0.0.0"},
    {"255.255.255.255", 1000, "0.0.0.0", "0.0.0.0"},
    {"2001:db8::1", 0, "2001:db8::1", "2001:db8::1"},
    {"2001:db8::1", 4, "10:db80::10", "200:10db:8000::"},
    {"2001:db8::1", 17, "1b70::2:0", "0:1000:86dc::"},
    {"8000::1", 1, "::2", "4000::"},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 127, "8000::", "::1"},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 128, "::", "::"},
    {"::1", 64, "0:0:0:1::", "::"},
};

TEST(CIPAddressBits, ShiftsMoveTheWholeAddressAsOneNumber) {
    for (const auto& c : kShifts) {
        // Each direction starts from a fresh address because the shift operators change it in
        // place.
        CIPAddress a(c.address);
        EXPECT_EQ((a <<= c.bits).string(), c.left) << c.address << " by " << c.bits;
        CIPAddress b(c.address);
        EXPECT_EQ((b >>= c.bits).string(), c.right) << c.address << " by " << c.bits;
    }
}

TEST(CIPAddressBits, CountsFromTwoToTheSixtyThirdAreRefusedByTheShifter) {
    CIPAddress a("10.1.2.3");
    // The count is unsigned for the caller but is read as a signed number further down. So 2^63
    // appears in the message as -9223372036854775808, and the largest 64-bit value as -1. Smaller
    // counts don't reach this refusal, however large: the table above shifts by 1000.
    expectFailure([&] { a <<= uint64_t(1) << 63; },
                  "Cannot left shift by -9223372036854775808 bits.",
                  "Negative shift is not supported.");
    expectFailure([&] { a >>= UINT64_MAX; }, "Cannot right shift by -1 bits.",
                  "Negative shift is not supported.");
    // Both refusals happen before the address is touched.
    EXPECT_EQ(a.string(), "10.1.2.3");
}

// ---------------------------------------------------------------------------------------------
// Prefixes and masks

struct PrefixCase {
    const char* address;
    uint64_t bits;
    const char* prefix;
};
const PrefixCase kPrefixes[] = {
    {"192.168.1.77", 24, "192.168.1.0"},
    {"192.168.1.77", 32, "192.168.1.77"},
    {"192.168.1.77", 0, "0.0.0.0"},
    {"192.168.1.77", 1, "128.0.0.0"},
    {"192.168.1.77", 23, "192.168.0.0"},
    {"255.255.255.255", 17, "255.255.128.0"},
    {"2001:db8:abcd:1234:5678:9abc:def0:1234", 64, "2001:db8:abcd:1234::"},
    {"2001:db8:abcd:1234:5678:9abc:def0:1234", 0, "::"},
    {"2001:db8:abcd:1234:5678:9abc:def0:1234", 128, "2001:db8:abcd:1234:5678:9abc:def0:1234"},
    {"2001:db8:abcd:1234:5678:9abc:def0:1234", 47, "2001:db8:abcc::"},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 96, "ffff:ffff:ffff:ffff:ffff:ffff::"},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 127, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe"},
};

TEST(CIPAddressPrefix, KeepsTheLeadingBits) {
    for (const auto& c : kPrefixes) {
        const CIPAddress a(c.address);
        EXPECT_EQ(a.createPrefix(c.bits).string(), c.prefix) << c.address << '/' << c.bits;
        // createPrefix() returns a new address; the one it was called on has to stay as it was.
        EXPECT_EQ(a.string(), CIPAddress(c.address).string()) << c.address;
    }
}

// The largest allowed count is the width itself, 32 or 128, so 33 and 129 are the first that fail.
// The count 4294967297 is 2^32 + 1: cut to 32 bits it would be 1 and would wrongly pass the check.
TEST(CIPAddressPrefix, RefusesMoreBitsThanTheAddressHas) {
    const char* const kMessage = "Cannot create prefix from ip address.";
    const CIPAddress v4("10.0.0.1"), v6("::1"), none(255);
    const CException e = expectFailure([&] { v4.createPrefix(33); }, kMessage,
                                       "Address contains less than 33 bits.");
    EXPECT_EQ(e.method(), "CIPAddress::createPrefix");
    EXPECT_EQ(e.className(), "qel::CIPAddress const*");
    expectFailure([&] { v6.createPrefix(129); }, kMessage,
                  "Address contains less than 129 bits.");
    // The count is shown in full, not cut to 32 bits.
    expectFailure([&] { v4.createPrefix(4294967297ull); }, kMessage,
                  "Address contains less than 4294967297 bits.");
    // An unset address has 0 bits, so one bit is already too many. A count of 0 passes that check,
    // and the failure then comes from reading the bytes.
    expectFailure([&] { none.createPrefix(1); }, kMessage, "Address contains less than 1 bits.");
    expectFailure([&] { none.createPrefix(0); }, kIllegal, kRawAddr);
}

struct MaskCase {
    const char* mask;
    int32_t length;
};
const MaskCase kMasks[] = {
    {"128.0.0.0", 1},
    {"255.0.0.0", 8},
    {"255.128.0.0", 9},
    {"255.255.254.0", 23},
    {"255.255.255.0", 24},
    {"255.255.255.128", 25},
    {"255.255.255.254", 31},
    {"8000::", 1},
    {"ff00::", 8},
    {"ffff:ffff::", 32},
    // lengths beyond the first 32 bits of an IPv6 mask
    {"ffff:ffff:8000::", 33},
    {"ffff:ffff:ffff::", 48},
    {"ffff:ffff:ffff:ffff::", 64},
    {"ffff:ffff:ffff:ffff:ffff:ffff::", 96},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ff00", 120},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe", 127},
};

TEST(CIPAddressPrefix, MaskLengthCountsTheLeadingOnes) {
    for (const auto& c : kMasks)
        EXPECT_EQ(CIPAddress::prefixLenFromMask(CIPAddress(c.mask)), c.length) << c.mask;
}

TEST(CIPAddressPrefix, RefusesMasksWithoutOneRunFromTheTop) {
    // Masks of only zeros or only ones are refused too, so lengths 0, 32 and 128 can't come from
    // this function and callers need to handle them on their own. Other rows have a gap: 253 is
    // 11111101. In ffff:fffe:8000:: each 32-bit part would pass alone, but together a zero bit
    // stands between ones.
    const char* const masks[] = {
        "255.255.0.255", "0.0.0.0", "255.255.255.255", "255.0.255.0", "0.255.255.255",
        "127.255.255.255", "255.255.255.253", "::", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
        "ffff:ffff::1", "ffff:ffff:0:ffff::", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffd",
        "7fff::", "ffff:fffe:8000::",
    };
    for (const char* text : masks) {
        const CException e = expectFailure(
            [&] { CIPAddress::prefixLenFromMask(CIPAddress(text)); },
            "Cannot calculate prefix length from subnet mask.", "Subnet mask is invalid.");
        // The method is static, so there is no object to report: the class name is the word
        // "static" and the object pointer is null.
        EXPECT_EQ(e.className(), "static") << text;
        EXPECT_EQ(e.object(), nullptr) << text;
        EXPECT_EQ(e.method(), "CIPAddress::prefixLenFromMask") << text;
    }
    expectFailure([] { CIPAddress::prefixLenFromMask(unset()); },
                  "Cannot calculate prefix length from subnet mask.", "Subnet mask is invalid.");
}

// ---------------------------------------------------------------------------------------------
// Classification

struct CategoryCase {
    const char* address;
    CIPAddress::Category category;
};
const CategoryCase kCategories[] = {
    {"239.255.255.255", CIPAddress::MULTICAST}, {"224.0.0.0", CIPAddress::MULTICAST},
    {"230.1.2.3", CIPAddress::MULTICAST},       {"223.255.255.255", CIPAddress::UNICAST},
    {"240.0.0.0", CIPAddress::UNICAST},         {"255.255.255.254", CIPAddress::UNICAST},
    {"255.255.255.255", CIPAddress::BROADCAST}, {"0.0.0.0", CIPAddress::ANY},
    {"0.0.0.1", CIPAddress::UNICAST},           {"10.0.0.1", CIPAddress::UNICAST},
    {"::", CIPAddress::ANY},                    {"::1", CIPAddress::UNICAST},
    {"ff02::1", CIPAddress::MULTICAST},         {"ff00::", CIPAddress::MULTICAST},
    {"feff::", CIPAddress::UNICAST},            {"::ffff:224.0.0.1", CIPAddress::UNICAST},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", CIPAddress::BROADCAST},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe", CIPAddress::MULTICAST},
};

TEST(CIPAddressClassification, Category) {
    for (const auto& c : kCategories)
        EXPECT_EQ(CIPAddress(c.address).category(), c.category) << c.address;
    // addressClass() has to give the same answer as category(), and also for an unset address,
    // which counts as ANY.
    for (const auto& c : kCategories)
        EXPECT_EQ(CIPAddress(c.address).addressClass(), c.category) << c.address;
    EXPECT_EQ(CIPAddress(CIPAddress::UNKNOWN).addressClass(), CIPAddress::ANY);
}

struct ScopeCase {
    const char* address;
    CIPAddress::Scope scope;
};
const ScopeCase kScopes[] = {
    {"127.0.0.1", CIPAddress::NODE_LOCAL},
    {"127.0.0.2", CIPAddress::GLOBAL},
    {"10.0.0.1", CIPAddress::GLOBAL},
    {"224.0.0.1", CIPAddress::GLOBAL},
    {"0.0.0.0", CIPAddress::GLOBAL},
    {"255.255.255.255", CIPAddress::GLOBAL},
    {"::1", CIPAddress::NODE_LOCAL},
    {"::ffff:127.0.0.1", CIPAddress::NODE_LOCAL},
    {"::ffff:127.0.0.2", CIPAddress::GLOBAL},
    {"fe80::1", CIPAddress::LINK_LOCAL},
    {"febf:ffff::1", CIPAddress::LINK_LOCAL},
    {"fec0::1", CIPAddress::SITE_LOCAL},
    {"feff::1", CIPAddress::SITE_LOCAL},
    {"fe7f::1", CIPAddress::GLOBAL},
    {"2a00::1", CIPAddress::GLOBAL_UNICAST},
    {"2000::", CIPAddress::GLOBAL_UNICAST},
    {"3fff:ffff::1", CIPAddress::GLOBAL_UNICAST},
    {"4000::1", CIPAddress::GLOBAL},
    {"1fff::1", CIPAddress::GLOBAL},
    {"fc00::1", CIPAddress::GLOBAL},
    {"::", CIPAddress::GLOBAL},
    {"ff01::1", CIPAddress::NODE_LOCAL},
    {"ff02::1", CIPAddress::LINK_LOCAL},
    {"ff05::2", CIPAddress::SITE_LOCAL},
    {"ff08::1", CIPAddress::ORG_LOCAL},
    {"ff0e::1", CIPAddress::GLOBAL},
    {"ff1e::1", CIPAddress::GLOBAL}, // flag bits do not count
    {"ff03::1", CIPAddress::UNKNOWN_SCOPE},
    {"ff00::1", CIPAddress::UNKNOWN_SCOPE},
    {"ff0f::1", CIPAddress::UNKNOWN_SCOPE},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", CIPAddress::UNKNOWN_SCOPE},
};

TEST(CIPAddressClassification, Scope) {
    for (const auto& c : kScopes)
        EXPECT_EQ(CIPAddress(c.address).scope(), c.scope) << c.address;
}

struct LocalCase {
    const char* address;
    bool node;
    bool link;
    bool site;
};
// The multicast rows ff01, ff02 and ff05 have node, link and site scope, yet all three tests
// answer false for them. Code that wants the scope of a multicast address has to call scope().
const LocalCase kLocals[] = {
    {"127.0.0.1", true, false, false}, {"::1", true, false, false},
    {"ff01::1", false, false, false},  {"fe80::1", false, true, false},
    {"ff02::1", false, false, false},  {"fec0::1", false, false, true},
    {"ff05::2", false, false, false},  {"2a00::1", false, false, false},
    {"10.0.0.1", false, false, false}, {"::ffff:127.0.0.1", true, false, false},
};

TEST(CIPAddressClassification, LocalTestsAskForUnicast) {
    for (const auto& c : kLocals) {
        const CIPAddress a(c.address);
        EXPECT_EQ(a.isNodeLocal(), c.node) << c.address;
        EXPECT_EQ(a.isLinkLocal(), c.link) << c.address;
        EXPECT_EQ(a.isSiteLocal(), c.site) << c.address;
    }
}

// ---------------------------------------------------------------------------------------------
// Mapping

TEST(CIPAddressMapping, RecognisesIPv4MappedAddresses) {
    // A mapped address needs ten zero bytes followed by ffff. Each refused IPv6 row breaks one
    // part of this: fffe as marker, a leading 1, or no marker at all.
    const struct {
        const char* address;
        bool mapped;
    } cases[] = {
        {"::ffff:1.2.3.4", true},  {"::ffff:0:0", true},      {"::ffff:ffff:ffff", true},
        {"::fffe:1.2.3.4", false}, {"1::ffff:1.2.3.4", false}, {"::1.2.3.4", false},
        {"1.2.3.4", false},        {"::", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIPAddress(c.address).isV6MappedV4(), c.mapped) << c.address;
}

struct MapCase {
    const char* from; // nullptr: not set
    int32_t family;
    const char* to;   // nullptr: not set
};
const MapCase kMaps[] = {
    {"::ffff:10.1.2.3", 4, "10.1.2.3"},
    {"10.1.2.3", 6, "::ffff:10.1.2.3"},
    {"2a00::1", 6, "2a00::1"},
    {"10.1.2.3", 4, "10.1.2.3"},
    {"::ffff:0.0.0.0", 4, "0.0.0.0"},
    {"255.255.255.255", 6, "::ffff:255.255.255.255"},
    {nullptr, 6, "::ffff:0.0.0.0"},
    {nullptr, 255, nullptr},
};

TEST(CIPAddressMapping, MapsBetweenIPv4AndMappedIPv6) {
    for (const auto& c : kMaps) {
        CIPAddress a = c.from ? CIPAddress(c.from) : unset();
        a.mapTo(c.family);
        const std::string row = std::string(c.from ? c.from : "(not set)") + " to " +
                                std::to_string(c.family);
        // Handled before the text checks because string() raises a failure on an unset address.
        if (c.to == nullptr) {
            EXPECT_FALSE(a.isSet()) << row;
            continue;
        }
        EXPECT_EQ(a.family(), c.family) << row;
        EXPECT_EQ(a.string(), c.to) << row;
        // Compares the bytes as well, so an error in the text writer can't hide a wrong mapping.
        EXPECT_EQ(a, CIPAddress(c.to)) << row;
    }
    // In mapped form this address isn't zero because of its ffff marker. After mapping, only the
    // four zero bytes may remain, and it counts as ANY again.
    CIPAddress zero("::ffff:0.0.0.0");
    zero.mapTo(4);
    EXPECT_EQ(zero.category(), CIPAddress::ANY);
}

TEST(CIPAddressMapping, RefusesWhatCannotBeMapped) {
    CIPAddress global("2a00::1");
    // The address is part of the message, so it has to be written as text before the failure can
    // be raised. The case of the unset address at the end of this test depends on this.
    CException e = expectFailure([&] { global.mapTo(4); },
                                 "Cannot map address 2a00::1 to ipv4.",
                                 "Address is not a v6-mapped-v4 address.");
    EXPECT_EQ(e.method(), "CIPAddress::mapTo");
    EXPECT_EQ(global.string(), "2a00::1");

    // Has the IPv4 bytes at the end but no ffff marker, so it is not a mapped address. The message
    // shows it in hexadecimal groups since the dotted form is kept for mapped ones.
    CIPAddress compatible("::10.1.2.3");
    expectFailure([&] { compatible.mapTo(4); }, "Cannot map address ::a01:203 to ipv4.",
                  "Address is not a v6-mapped-v4 address.");

    CIPAddress v4("10.1.2.3");
    // Family 5 doesn't exist, and the refusal leaves the address as it was.
    e = expectFailure([&] { v4.mapTo(5); }, kIllegal,
                      "Unknown address type cannot be mapped to another type.");
    EXPECT_EQ(e.method(), "CIPAddress::mapTo");
    EXPECT_EQ(v4.string(), "10.1.2.3");

    CIPAddress none(255);
    // An unset address can't be mapped to IPv4, but building that message already fails: the
    // reported method is string() and the reason is that of a missing text, not the one about
    // mapping.
    e = expectFailure([&] { none.mapTo(4); }, kIllegal, kNotSerialized);
    EXPECT_EQ(e.method(), "CIPAddress::string");
    EXPECT_FALSE(none.isSet());
}

// ---------------------------------------------------------------------------------------------
// Numbers

struct NumberCase {
    const char* address;
    // Hexadecimal floating-point values state the expected bits exactly, so EXPECT_EQ can be used
    // without a tolerance.
    double value;
};
// High 64 bits times 2^64 plus the low 64 bits, each rounded to double first.
const NumberCase kNumbers[] = {
    {"0.0.0.0", 0x0.0p+0},
    {"0.0.0.1", 0x1.0000000000000p+0},
    {"10.1.2.3", 0x1.4020406000000p+27},
    {"255.255.255.255", 0x1.fffffffe00000p+31},
    {"::", 0x0.0p+0},
    {"::1", 0x1.0000000000000p+0},
    {"::ffff:ffff:ffff:ffff", 0x1.0000000000000p+64},
    {"::1:0:0:0:0", 0x1.0000000000000p+64},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 0x1.0000000000000p+128},
    {"2001:db8::1", 0x1.00086dc000000p+125},
    {"8000::", 0x1.0000000000000p+127},
    {"0:0:0:1:ffff:ffff:ffff:ffff", 0x1.0000000000000p+65},
};

TEST(CIPAddressNumber, ToDouble) {
    // Large addresses lose their low bits, so the number can't be used to tell neighbours apart.
    // For 0:0:0:1:ffff:ffff:ffff:ffff the high half gives 2^64, the low half 2^64 - 1 rounds up to
    // 2^64, and the sum is 2^65.
    for (const auto& c : kNumbers)
        EXPECT_EQ(CIPAddress(c.address).toDouble(), c.value) << c.address;
    // IPv4 values have 32 bits and fit a double without rounding, so even the largest one is
    // exact.
    EXPECT_EQ(CIPAddress("255.255.255.255").toDouble(), 4294967295.0);
}

} // namespace
