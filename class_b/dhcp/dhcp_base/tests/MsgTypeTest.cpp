#include "class_b/dhcp/dhcp_base/CDHCP4MsgType.h"
#include "class_b/dhcp/dhcp_base/CDHCP6MsgType.h"
#include "class_b/dhcp/dhcp_base/CDHCP6StatusCode.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using qel::test::expectFailure;

namespace {

TEST(CDHCPMsgTypeText, DefaultsAreUnknown) {
    EXPECT_EQ(CDHCP4MsgType().value(), 255);
    EXPECT_EQ(CDHCP4MsgType().text(), "unknown");
    EXPECT_EQ(CDHCP6MsgType().value(), 0);
    EXPECT_EQ(CDHCP6MsgType().text(), "unknown");
}

TEST(CDHCPMsgTypeText, NamesMatchWithoutLetterCaseAndRoundTrip) {
    struct Case {
        int family;
        const char* text;
        int value;
    } const cases[] = {
        {4, "ACK", 5},          {4, "Ack", 5},           {4, "ack", 5},
        {4, "discover", 1},     {4, "LEASE-ACTIVE", 13}, {4, "bootp-request", 253},
        {4, "bootp-reply", 254}, {4, "release", 7},      {4, "decline", 4},
        {4, "request", 3},      {6, "Solicit", 1},       {6, "release", 8},
        {6, "decline", 9},      {6, "request", 3},       {6, "relay-forward", 12},
        {6, "lease-query-reply", 15},
    };
    for (const auto& c : cases) {
        auto check = [&](auto type) {
            type = std::string(c.text);
            EXPECT_EQ(type.value(), c.value) << c.text;
            decltype(type) back;
            back = type.text();
            EXPECT_EQ(back.value(), c.value) << c.text;
        };
        if (c.family == 4)
            check(CDHCP4MsgType());
        else
            check(CDHCP6MsgType());
    }
    // Every valid number has a name that reads back as that number.
    for (int v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 253, 254}) {
        CDHCP4MsgType t(v), back;
        back = t.text();
        EXPECT_EQ(back.value(), v);
    }
    for (int v = 1; v <= 15; ++v) {
        CDHCP6MsgType t(v), back;
        back = t.text();
        EXPECT_EQ(back.value(), v);
    }
}

TEST(CDHCPMsgTypeText, RefusesUnknownNamesAndKeepsTheValue) {
    CDHCP4MsgType t4(static_cast<int32_t>(3));
    expectFailure([&] { t4 = std::string(" ack"); }, "Cannot set dhcpv4 message type.",
                  "Invalid or unknown value ' ack'.");
    expectFailure([&] { t4 = std::string("unknown"); }, "Cannot set dhcpv4 message type.",
                  "Invalid or unknown value 'unknown'.");
    EXPECT_EQ(t4.value(), 3);
    CDHCP6MsgType t6(static_cast<int32_t>(5));
    expectFailure([&] { t6 = std::string("unknown"); }, "Cannot set dhcpv6 message type.",
                  "Invalid value 'unknown'.");
    expectFailure([&] { t6 = std::string("ack"); }, "Cannot set dhcpv6 message type.",
                  "Invalid value 'ack'.");
    EXPECT_EQ(t6.value(), 5);
}

TEST(CDHCPMsgTypeText, CheckedBytesPassAndFailAsTheConstructorTakesThem) {
    // Every byte: passed through where the constructor takes it, else refused alike.
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        const uint8_t byte = static_cast<uint8_t>(v);
        std::string constructed, checked;
        uint8_t value = 0;
        try {
            value = CDHCP6MsgType(byte).value();
        } catch (qel::CException& e) {
            constructed = e.message().text() + " " + e.reason().text();
        }
        try {
            EXPECT_EQ(CDHCP6MsgType::checked(byte), value);
        } catch (qel::CException& e) {
            checked = e.message().text() + " " + e.reason().text();
        }
        EXPECT_EQ(checked, constructed);
        EXPECT_EQ(constructed.empty(), v < 16);
    }
}

TEST(CDHCPMsgTypeText, ValidatesNumbers) {
    for (int v : {0, 14, 252, 256, -1}) {
        std::string shown = std::to_string(static_cast<uint32_t>(v));
        expectFailure([&] { CDHCP4MsgType t(static_cast<int32_t>(v)); },
                      "Cannot set dhcpv4 message type.",
                      "Invalid or unknown value '" + shown + "'.");
    }
    for (int v : {13, 253, 254, 255}) EXPECT_NO_THROW(CDHCP4MsgType t(static_cast<int32_t>(v)));
    expectFailure([] { CDHCP6MsgType t(static_cast<int32_t>(16)); },
                  "Cannot set dhcpv6 message type.", "Invalid dhcpv6 message value '16'.");
    expectFailure([] { CDHCP6MsgType t(static_cast<uint8_t>(200)); },
                  "Cannot set dhcpv6 message type.", "Invalid dhcpv6 message value '200'.");
    for (int v : {0, 15}) EXPECT_NO_THROW(CDHCP6MsgType t(static_cast<int32_t>(v)));

    // A refused byte assignment leaves the rejected value stored.
    CDHCP4MsgType t;
    expectFailure([&] { t = static_cast<uint8_t>(14); }, "Cannot set dhcpv4 message type.",
                  "Invalid or unknown value '14'.");
    EXPECT_EQ(t.value(), 14);
    CDHCP4MsgType reply;
    reply = std::string("bootp-reply");
    EXPECT_EQ(reply.value(), 254);
}

TEST(CDHCP6StatusCodeText, NamesKnownCodesAndNumbersOthers) {
    EXPECT_EQ(CDHCP6StatusCode(0).text(), "success");
    EXPECT_EQ(CDHCP6StatusCode(10).text(), "lq_not_allowed");
    EXPECT_EQ(CDHCP6StatusCode(11).text(), "11");
    EXPECT_EQ(CDHCP6StatusCode(-1).text(), "-1");
    EXPECT_EQ(CDHCP6StatusCode(-1).value(), 0xFFFF);
    EXPECT_EQ(CDHCP6StatusCode(0x10005).value(), 5);
}

} // namespace
