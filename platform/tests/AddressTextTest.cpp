// platform/tests/AddressTextTest.cpp
#include "platform/AddressText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <sys/socket.h>

namespace {

using qel::platform::addressToText;
using qel::platform::ipv6FromText;

std::string v6RoundTrip(const char* text) {
    uint8_t bytes[16];
    if (!ipv6FromText(text, bytes))
        return "(refused)";
    std::string out;
    EXPECT_EQ(addressToText(AF_INET6, bytes, out), 0) << text;
    return out;
}

// The examples of RFC 5952, sections 4 and 5.
struct Rfc5952Case {
    const char* text;
    const char* canonical;
};
const Rfc5952Case kRfc5952[] = {
    {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
    {"2001:0db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
    {"2001:db8::1:0:0:1", "2001:db8::1:0:0:1"},
    {"2001:db8::0:1:0:0:1", "2001:db8::1:0:0:1"},
    {"2001:0db8::1:0:0:1", "2001:db8::1:0:0:1"},
    {"2001:db8:0:0:1::1", "2001:db8::1:0:0:1"},
    {"2001:db8:0000:0:1::1", "2001:db8::1:0:0:1"},
    {"2001:DB8:0:0:1::1", "2001:db8::1:0:0:1"},
    {"2001:db8:aaaa:bbbb:cccc:dddd:eeee:0001", "2001:db8:aaaa:bbbb:cccc:dddd:eeee:1"},
    {"2001:db8:aaaa:bbbb:cccc:dddd:eeee:001", "2001:db8:aaaa:bbbb:cccc:dddd:eeee:1"},
    {"2001:db8:aaaa:bbbb:cccc:dddd:eeee:01", "2001:db8:aaaa:bbbb:cccc:dddd:eeee:1"},
    {"2001:db8:aaaa:bbbb:cccc:dddd:eeee:1", "2001:db8:aaaa:bbbb:cccc:dddd:eeee:1"},
    {"2001:db8:aaaa:bbbb:cccc:dddd::1", "2001:db8:aaaa:bbbb:cccc:dddd:0:1"},
    {"2001:db8:aaaa:bbbb:cccc:dddd:0:1", "2001:db8:aaaa:bbbb:cccc:dddd:0:1"},
    {"2001:db8:0:0:0::1", "2001:db8::1"},
    {"2001:db8:0:0::1", "2001:db8::1"},
    {"2001:db8:0::1", "2001:db8::1"},
    {"2001:db8::1", "2001:db8::1"},
    {"2001:db8::aaaa::1", "(refused)"},
    {"2001:db8:0:0:0:0:2:1", "2001:db8::2:1"},
    {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},
    {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1"},
    {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
    {"2001:DB8::AAAA", "2001:db8::aaaa"},
    {"::ffff:192.0.2.1", "::ffff:192.0.2.1"},
    {"0:0:0:0:0:ffff:c000:0201", "::ffff:192.0.2.1"},
};

TEST(AddressText, WritesTheRfc5952Form) {
    for (const auto& c : kRfc5952)
        EXPECT_EQ(v6RoundTrip(c.text), c.canonical) << c.text;
}

TEST(AddressText, WritesDottedDecimalWithoutLeadingZeros) {
    const struct {
        uint8_t bytes[4];
        const char* text;
    } cases[] = {
        {{0, 0, 0, 0}, "0.0.0.0"},
        {{255, 255, 255, 255}, "255.255.255.255"},
        {{10, 0, 100, 9}, "10.0.100.9"},
        {{1, 20, 199, 200}, "1.20.199.200"},
    };
    for (const auto& c : cases) {
        std::string text = "old";
        EXPECT_EQ(addressToText(AF_INET, c.bytes, text), 0);
        EXPECT_EQ(text, c.text);
    }
}

TEST(AddressText, RefusesOtherFamiliesAndLeavesTheText) {
    const uint8_t bytes[16] = {};
    std::string text = "old";
    EXPECT_EQ(addressToText(AF_UNIX, bytes, text), EAFNOSUPPORT);
    EXPECT_EQ(addressToText(0, bytes, text), EAFNOSUPPORT);
    EXPECT_EQ(text, "old");
}

TEST(AddressText, ReadsOnlyStandardIPv6Forms) {
    uint8_t bytes[16];
    EXPECT_FALSE(ipv6FromText(nullptr, bytes));
    for (const char* text : {"", "1.2.3.4", "fe80::1%1", "[::1]", "::1 ", "::1:"})
        EXPECT_FALSE(ipv6FromText(text, bytes)) << '"' << text << '"';
    ASSERT_TRUE(ipv6FromText("102:304:506:708:90a:b0c:d0e:f10", bytes));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], i + 1);
}

} // namespace
