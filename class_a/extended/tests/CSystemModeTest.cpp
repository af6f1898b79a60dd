// class_a/extended/tests/CSystemModeTest.cpp
#include "class_a/extended/CSystemMode.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using qel::CSystemMode;
using qel::test::expectFailure;

namespace {

struct TextCase {
    const char* text;
    int32_t value;
};
const TextCase kTexts[] = {
    {"unknown", 0},   {"init", 1},     {"paused", 2},    {"servicing", 3}, {"standby", 4},
    {"learning", 5},  {"error", 6},    {"SERVICING", 3}, {"Servicing", 3}, {"sErViCiNg", 3},
    {"UNKNOWN", 0},   {"StandBy", 4},  {"INIT", 1},
};

const char* const kBadTexts[] = {"", "stand by", " standby", "standby ", "servicing\n", "3",
                                 "maintenance", "unknow", "errors"};

} // namespace

TEST(CSystemModeText, ReadsEveryModeTextIgnoringCase) {
    for (const auto& c : kTexts) {
        CSystemMode m;
        m = std::string(c.text);
        EXPECT_EQ(m.value(), c.value) << '"' << c.text << '"';
        EXPECT_EQ(CSystemMode(std::string(c.text)).value(), c.value) << '"' << c.text << '"';
    }
}

TEST(CSystemModeText, EveryValueReadsBackThroughItsText) {
    for (int32_t v = 0; v <= 6; ++v) {
        const CSystemMode m(v);
        CSystemMode back(static_cast<int32_t>(v == 0 ? 1 : 0));
        back = m.text();
        EXPECT_EQ(back.value(), v) << m.text();
        EXPECT_EQ(CSystemMode::modeText(v), m.text()) << v;
    }
}

TEST(CSystemModeText, RefusesAnyOtherTextAndKeepsTheValue) {
    for (const char* text : kBadTexts) {
        CSystemMode m(static_cast<int32_t>(CSystemMode::standby));
        const auto e = expectFailure([&] { m = std::string(text); }, "Cannot set system mode.",
                                     std::string("Invalid or unknown value '") + text + "'.");
        EXPECT_EQ(m.value(), CSystemMode::standby) << '"' << text << '"';
        EXPECT_EQ(e.method(), "CSystemMode::operator=") << '"' << text << '"';
        EXPECT_EQ(e.module(), "extended");
        EXPECT_EQ(e.severity(), 4);
        EXPECT_EQ(e.errorCode(), 0);
        EXPECT_EQ(e.className(), "qel::CSystemMode*");
        EXPECT_EQ(e.file(), "class_a/extended/CSystemMode.cpp");
    }
    expectFailure([] { CSystemMode m(std::string("stand by")); }, "Cannot set system mode.",
                  "Invalid or unknown value 'stand by'.");
}

TEST(CSystemModeValue, DefaultIsInit) {
    const CSystemMode m;
    EXPECT_EQ(m.value(), 1);
    EXPECT_EQ(m.text(), "init");
}

TEST(CSystemModeValue, NumbersOutsideZeroToSixAreRefused) {
    for (int32_t v : {-1, 7, 8, 255, 256, -2147483647 - 1}) {
        const auto e = expectFailure([v] { CSystemMode m(v); }, "Cannot set system mode type.",
                                     "Invalid mode '" + std::to_string(v) + "'.");
        EXPECT_EQ(e.method(), "CSystemMode::_checkValidity") << v;
        EXPECT_EQ(e.module(), "extended") << v;
        EXPECT_EQ(e.className(), "qel::CSystemMode*") << v;
        expectFailure([v] { CSystemMode::modeText(v); }, "Cannot set system mode type.",
                      "Invalid mode '" + std::to_string(v) + "'.");
    }
    expectFailure([] { CSystemMode m(static_cast<uint8_t>(7)); }, "Cannot set system mode type.",
                  "Invalid mode '7'.");
    CSystemMode m;
    expectFailure([&] { m = static_cast<uint8_t>(200); }, "Cannot set system mode type.",
                  "Invalid mode '200'.");
    m = static_cast<uint8_t>(5);
    EXPECT_EQ(m.text(), "learning");
}

TEST(CSystemModeValue, ByteAndIntegerConstructorsAgree) {
    for (int32_t v = 0; v <= 6; ++v) {
        EXPECT_EQ(CSystemMode(v), CSystemMode(static_cast<uint8_t>(v))) << v;
        EXPECT_EQ(CSystemMode(v).value(), v);
    }
    EXPECT_NE(CSystemMode(3), CSystemMode(4));
}

TEST(CSystemModeValue, CopiesAreNotValidated) {
    const CSystemMode a(static_cast<int32_t>(CSystemMode::error));
    CSystemMode b;
    b = a;
    EXPECT_EQ(b.text(), "error");
    const CSystemMode c(b);
    EXPECT_EQ(c.value(), 6);
}
