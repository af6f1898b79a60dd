// class_a/standard/tests/CProtocolFamilyTest.cpp
#include "class_a/standard/CProtocolFamily.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

using namespace qel;

using qel::test::expectFailure;

namespace {

struct FamilyCase {
    int32_t value;
    const char* text;
    int32_t socketFamily;
};
const FamilyCase kFamilies[] = {
    {0, "", 0},
    {4, "4", AF_INET},
    {6, "6", AF_INET6},
};

} // namespace

TEST(CProtocolFamilyValue, TextOfEachValidValue) {
    EXPECT_EQ(CProtocolFamily(0).text(), "");
    EXPECT_EQ(CProtocolFamily(1).text(), "none");
    EXPECT_EQ(CProtocolFamily(4).text(), "4");
    EXPECT_EQ(CProtocolFamily(6).text(), "6");
}

TEST(CProtocolFamilyValue, ByteAndIntegerConstructorsAgree) {
    for (int32_t v : {0, 1, 4, 6}) {
        const CProtocolFamily fromInt(v);
        const CProtocolFamily fromByte(static_cast<uint8_t>(v));
        EXPECT_EQ(fromInt, fromByte) << v;
        EXPECT_EQ(fromInt.value(), v) << v;
        EXPECT_TRUE(fromInt == v) << v;
        EXPECT_FALSE(fromInt != v) << v;
    }
    EXPECT_TRUE(CProtocolFamily(4) != CProtocolFamily(6));
    EXPECT_FALSE(CProtocolFamily(4) == 6);
}

TEST(CProtocolFamilyValue, RefusesValuesOutsideTheFourFamilies) {
    const int32_t kBad[] = {-1, 2, 3, 5, 7, 23, 255, 256};
    for (int32_t v : kBad) {
        const std::string expected =
            "Unknown protocol family '" + std::to_string(static_cast<uint32_t>(v)) + "'.";
        const auto e = expectFailure([v] { CProtocolFamily f(v); }, "Cannot set protocol family.",
                                     expected);
        EXPECT_EQ(e.method(), "CProtocolFamily::_checkValidity") << v;
        EXPECT_EQ(e.module(), "standard") << v;
        EXPECT_EQ(e.severity(), 4) << v;
        EXPECT_EQ(e.errorCode(), 0) << v;
    }
    expectFailure([] { CProtocolFamily f(static_cast<uint8_t>(255)); },
                  "Cannot set protocol family.", "Unknown protocol family '255'.");
}

TEST(CProtocolFamilyValue, AssignmentChecksTheByte) {
    CProtocolFamily f(4);
    f = static_cast<uint8_t>(6);
    EXPECT_EQ(f.value(), 6);
    expectFailure([&] { f = static_cast<uint8_t>(5); }, "Cannot set protocol family.",
                  "Unknown protocol family '5'.");
}

TEST(CProtocolFamilyText, ReadsTheExactTextForms) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case kCases[] = {{"", 0}, {"none", 1}, {"4", 4}, {"6", 6}};
    for (const auto& c : kCases) {
        CProtocolFamily f(c.value == 6 ? 4 : 6);
        f.string(c.text);
        EXPECT_EQ(f.value(), c.value) << '"' << c.text << '"';
        EXPECT_EQ(f.text(), c.text);
    }
}

TEST(CProtocolFamilyText, RefusesOtherTextsAndKeepsTheValue) {
    const char* kBad[] = {" 4", "4 ", "NONE", "None", "0", "1", "ipv4", "06", "5"};
    for (const char* text : kBad) {
        CProtocolFamily f(6);
        const auto e = expectFailure([&] { f.string(text); },
                                     std::string("Cannot set protocol family '") + text + "'.",
                                     "Unknown protocol family.");
        EXPECT_EQ(e.method(), "CProtocolFamily::string");
        EXPECT_EQ(f.value(), 6) << '"' << text << '"';
    }
}

TEST(CProtocolFamilySocket, MapsToAndFromSocketFamilies) {
    for (const auto& c : kFamilies) {
        EXPECT_EQ(CProtocolFamily(c.value).pf_inet(), c.socketFamily) << c.value;
        EXPECT_EQ(CProtocolFamily::proto(c.socketFamily), CProtocolFamily(c.value)) << c.value;
    }
}

TEST(CProtocolFamilySocket, NoneHasNoSocketFamily) {
    const auto e = expectFailure([] { CProtocolFamily(1).pf_inet(); },
                                 "Cannot map protocol family 'none'.", "Unknown protocol family.");
    EXPECT_EQ(e.method(), "CProtocolFamily::pf_inet");
}

TEST(CProtocolFamilySocket, UnknownSocketFamilyIsRefused) {
    for (int32_t sf : {AF_UNIX, AF_PACKET, 4, 6, -1}) {
        const auto e = expectFailure([sf] { CProtocolFamily::proto(sf); },
                                     "Cannot map protocol family '" + std::to_string(sf) + "'.",
                                     "Invalid protocol family.");
        EXPECT_EQ(e.className(), "static") << sf;
        EXPECT_EQ(e.method(), "CProtocolFamily::proto") << sf;
    }
}

TEST(CProtocolFamilyAddressSize, ByFamilyValue) {
    using F = CProtocolFamily::Family;
    EXPECT_EQ(CProtocolFamily::addressSize(F::ipv4), 4u);
    EXPECT_EQ(CProtocolFamily::addressSize(F::ipv6), 16u);
    for (uint8_t v : {0, 1, 2, 5, 255}) {
        const auto e = expectFailure(
            [v] { CProtocolFamily::addressSize(static_cast<F>(v)); },
            "Cannot determine address size.",
            "Invalid or unknown protocol type '" + std::to_string(v) + "'.");
        EXPECT_EQ(e.className(), "static");
        EXPECT_EQ(e.method(), "CProtocolFamily::addressSize");
    }
}

TEST(CProtocolFamilyAddressSize, BySocketFamily) {
    EXPECT_EQ(CProtocolFamily::addressSize(int32_t{AF_INET}), 4u);
    EXPECT_EQ(CProtocolFamily::addressSize(int32_t{AF_INET6}), 16u);
    for (int32_t sf : {0, 4, 6, AF_UNIX}) {
        expectFailure([sf] { CProtocolFamily::addressSize(sf); }, "Cannot determine address size.",
                      "Unknown protocol family '" + std::to_string(sf) + "'.");
    }
}
