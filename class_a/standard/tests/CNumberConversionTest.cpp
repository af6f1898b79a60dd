// class_a/standard/tests/CNumberConversionTest.cpp
#include "class_a/standard/CNumberConversion.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <string>

using qel::CException;
using qel::CNumberConversion;
using qel::CNumberConversionException;

namespace {

// Asserts a failure of the number-conversion family with its fixed fields.
CNumberConversionException expectConversionFailure(const std::function<void()>& fn,
                                                   const std::string& message,
                                                   const std::string& reason,
                                                   const std::string& method) {
    auto e = qel::test::expectFailure<CNumberConversionException>(fn, message, reason);
    EXPECT_EQ(e.method(), method);
    EXPECT_EQ(e.className(), "static");
    EXPECT_EQ(e.module(), "standard");
    EXPECT_EQ(e.severity(), CException::Error);
    EXPECT_EQ(e.object(), nullptr);
    return e;
}

} // namespace

// Expected values are what glibc's strtoll/strtoull give for a complete reading.
TEST(CNumberConversionToInt64, ReadsCompleteTextsInTheRadix) {
    struct Case {
        const char* text;
        int radix;
        int64_t value;
    };
    const Case cases[] = {
        {"", 10, 0},
        {"0", 10, 0},
        {"  42", 10, 42},
        {"\t42", 10, 42},
        {"+7", 10, 7},
        {"-0", 10, 0},
        {"-9223372036854775808", 10, INT64_MIN},
        {"9223372036854775807", 10, INT64_MAX},
        {"0x1F", 16, 31},
        {"1f", 16, 31},
        {"0x1F", 0, 31},
        {"017", 0, 15},
        {"017", 10, 17},
        {"-101", 2, -5},
        {"z", 36, 35},
        {"-0x10", 0, -16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNumberConversion::toInt64(c.text, c.radix), c.value)
            << "'" << c.text << "' radix " << c.radix;
}

TEST(CNumberConversionToInt64, RefusesIncompleteTexts) {
    struct Case {
        std::string text;
        int radix;
    };
    const Case cases[] = {
        {"abc", 10},  {"7 ", 10}, {"4x", 10},      {"0x1F", 10}, {"-", 10}, {" ", 10},
        {"1.5", 10},  {"2", 2},   {"g", 16},       {"1 2", 10},  {std::string("1\0" "2", 3), 10},
        {"+-1", 10},
    };
    for (const auto& c : cases) {
        auto e = expectConversionFailure([&] { CNumberConversion::toInt64(c.text, c.radix); },
                                         "Cannot deserialize number '" + c.text.substr(0, c.text.find('\0')) +
                                             "' from text.",
                                         "", "CNumberConversion::toInt64");
        EXPECT_EQ(e.errorCode(), 0) << "'" << c.text << "'";
    }
}

TEST(CNumberConversionToInt64, ReportsRangeErrorsWithTheSystemCode) {
    for (const char* text : {"9223372036854775808", "-9223372036854775809", "99999999999999999999"}) {
        auto e = expectConversionFailure([&] { CNumberConversion::toInt64(text); },
                                         std::string("Cannot deserialize number '") + text +
                                             "' from text.",
                                         CException::systemErrorText(ERANGE),
                                         "CNumberConversion::toInt64");
        EXPECT_EQ(e.errorCode(), ERANGE) << text;
    }
}

TEST(CNumberConversionRadix, RefusesRadixesTheReadingDoesNotKnow) {
    for (const int radix : {-1, 1, 37, 100}) {
        auto e = expectConversionFailure([&] { CNumberConversion::toInt64("1", radix); },
                                         "Cannot deserialize number '1' from text.",
                                         CException::systemErrorText(EINVAL),
                                         "CNumberConversion::toInt64");
        EXPECT_EQ(e.errorCode(), EINVAL);
        expectConversionFailure([&] { CNumberConversion::toUInt64("", radix); },
                                "Cannot deserialize number '' from text.",
                                CException::systemErrorText(EINVAL), "CNumberConversion::toUInt64");
        EXPECT_FALSE(CNumberConversion::isNumber("1", radix)) << radix;
        EXPECT_FALSE(CNumberConversion("1", radix).isValid()) << radix;
    }
}

TEST(CNumberConversionToUInt64, ReadsUnsignedTexts) {
    EXPECT_EQ(CNumberConversion::toUInt64(""), 0u);
    EXPECT_EQ(CNumberConversion::toUInt64("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(CNumberConversion::toUInt64("+5"), 5u);
    EXPECT_EQ(CNumberConversion::toUInt64(" 0xffffffffffffffff", 16), UINT64_MAX);
    EXPECT_EQ(CNumberConversion::toUInt64("0777", 0), 511u);
}

TEST(CNumberConversionToUInt64, RefusesSignedAndOutOfRangeTexts) {
    for (const char* text : {"-1", "1-2", "-0", "x-"}) {
        auto e = expectConversionFailure(
            [&] { CNumberConversion::toUInt64(text); }, "Cannot deserialize number from text.",
            std::string("Invalid format '") + text + "' appears signed.",
            "CNumberConversion::toUInt64");
        EXPECT_EQ(e.errorCode(), 0);
    }
    auto e = expectConversionFailure([] { CNumberConversion::toUInt64("18446744073709551616"); },
                                     "Cannot deserialize number '18446744073709551616' from text.",
                                     CException::systemErrorText(ERANGE),
                                     "CNumberConversion::toUInt64");
    EXPECT_EQ(e.errorCode(), ERANGE);
    expectConversionFailure([] { CNumberConversion::toUInt64("12a"); },
                            "Cannot deserialize number '12a' from text.", "",
                            "CNumberConversion::toUInt64");
}

namespace {

struct NarrowCase {
    const char* name;
    std::function<int64_t(const std::string&)> convert;
    bool isSigned;
    int bits;
    bool widthAsArgument; // reason "overflows %2 bits." rather than the width in the text
};

const NarrowCase kNarrow[] = {
    {"toLong", [](const std::string& t) { return int64_t(CNumberConversion::toLong(t)); }, true, 32, true},
    {"toULong", [](const std::string& t) { return int64_t(CNumberConversion::toULong(t)); }, false, 32, true},
    {"toInt", [](const std::string& t) { return int64_t(CNumberConversion::toInt(t)); }, true, 32, true},
    {"toUInt", [](const std::string& t) { return int64_t(CNumberConversion::toUInt(t)); }, false, 32, true},
    {"toShort", [](const std::string& t) { return int64_t(CNumberConversion::toShort(t)); }, true, 16, true},
    {"toUShort", [](const std::string& t) { return int64_t(CNumberConversion::toUShort(t)); }, false, 16, true},
    {"toInt8", [](const std::string& t) { return int64_t(CNumberConversion::toInt8(t)); }, true, 8, false},
    {"toUInt8", [](const std::string& t) { return int64_t(CNumberConversion::toUInt8(t)); }, false, 8, false},
    {"toInt16", [](const std::string& t) { return int64_t(CNumberConversion::toInt16(t)); }, true, 16, false},
    {"toUInt16", [](const std::string& t) { return int64_t(CNumberConversion::toUInt16(t)); }, false, 16, false},
    {"toInt32", [](const std::string& t) { return int64_t(CNumberConversion::toInt32(t)); }, true, 32, false},
    {"toUInt32", [](const std::string& t) { return int64_t(CNumberConversion::toUInt32(t)); }, false, 32, false},
};

} // namespace

TEST(CNumberConversionNarrow, AcceptsTheWholeRangeOfTheTarget) {
    for (const auto& c : kNarrow) {
        const int64_t low = c.isSigned ? -(int64_t(1) << (c.bits - 1)) : 0;
        const int64_t high = c.isSigned ? (int64_t(1) << (c.bits - 1)) - 1 : (int64_t(1) << c.bits) - 1;
        EXPECT_EQ(c.convert(std::to_string(low)), low) << c.name;
        EXPECT_EQ(c.convert(std::to_string(high)), high) << c.name;
        EXPECT_EQ(c.convert(""), 0) << c.name;
        EXPECT_EQ(c.convert(" 7"), 7) << c.name;
    }
}

TEST(CNumberConversionNarrow, RefusesValuesJustOutsideTheRange) {
    for (const auto& c : kNarrow) {
        const int64_t low = c.isSigned ? -(int64_t(1) << (c.bits - 1)) : 0;
        const int64_t high = c.isSigned ? (int64_t(1) << (c.bits - 1)) - 1 : (int64_t(1) << c.bits) - 1;
        const std::string above = std::to_string(high + 1);
        const std::string method = std::string("CNumberConversion::") + c.name;
        const std::string width = std::to_string(c.bits);
        auto e = expectConversionFailure([&] { c.convert(above); },
                                         "Cannot deserialize number from text.",
                                         "Value '" + above + "' overflows " + width + " bits.",
                                         method);
        EXPECT_EQ(e.errorCode(), 0) << c.name;
        // The width is an argument of the reason in one group, part of the text in the other.
        EXPECT_EQ(e.reason().format(),
                  c.widthAsArgument ? std::string("Value '%1' overflows %2 bits.")
                                    : "Value '%1' overflows " + width + " bits.")
            << c.name;
        if (c.isSigned) {
            const std::string below = std::to_string(low - 1);
            expectConversionFailure([&] { c.convert(below); },
                                    "Cannot deserialize number from text.",
                                    "Value '" + below + "' overflows " + width + " bits.", method);
        }
    }
}

TEST(CNumberConversionNarrow, PassesReadingFailuresOfTheWideConversion) {
    for (const auto& c : kNarrow) {
        const char* wide = c.isSigned ? "CNumberConversion::toInt64" : "CNumberConversion::toUInt64";
        expectConversionFailure([&] { c.convert("abc"); }, "Cannot deserialize number 'abc' from text.",
                                "", wide);
        expectConversionFailure([&] { c.convert("7 "); }, "Cannot deserialize number '7 ' from text.",
                                "", wide);
        if (!c.isSigned)
            expectConversionFailure([&] { c.convert("-1"); }, "Cannot deserialize number from text.",
                                    "Invalid format '-1' appears signed.", wide);
    }
}

TEST(CNumberConversionNarrow, ChoosesTheRadixByPrefixOnlyWhenAsked) {
    EXPECT_EQ(CNumberConversion::toUInt32("0x1F", 0), 31u);
    EXPECT_EQ(CNumberConversion::toUInt32("0x1F", 16), 31u);
    expectConversionFailure([] { CNumberConversion::toUInt32("0x1F", 10); },
                            "Cannot deserialize number '0x1F' from text.", "",
                            "CNumberConversion::toUInt64");
    EXPECT_EQ(CNumberConversion::toLong("-2147483648"), INT32_MIN);
    EXPECT_EQ(CNumberConversion::toShort("-0x8000", 16), INT16_MIN);
    EXPECT_EQ(CNumberConversion::toUInt8("0377", 0), 255);
}

TEST(CNumberConversionToDouble, ReadsCompleteTexts) {
    EXPECT_EQ(CNumberConversion::toDouble("0"), 0.0);
    EXPECT_EQ(CNumberConversion::toDouble("1.5"), 1.5);
    EXPECT_EQ(CNumberConversion::toDouble(" -2.5e3"), -2500.0);
    EXPECT_EQ(CNumberConversion::toDouble("0x10"), 16.0);
    EXPECT_EQ(CNumberConversion::toDouble("1e308"), 1e308);
    EXPECT_EQ(CNumberConversion::toFloat("1.5"), 1.5f);
    EXPECT_EQ(CNumberConversion::toFloat("0.1"), 0.1f);
    EXPECT_EQ(CNumberConversion::toFloat("-0"), 0.0f);
    EXPECT_EQ(CNumberConversion::toFloat("3.4028234e38"), FLT_MAX);
}

TEST(CNumberConversionToDouble, RefusesEmptyIncompleteAndOutOfRangeTexts) {
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = {
        {"", 0}, {" ", 0}, {"abc", 0}, {"1.5x", 0}, {"1.5 ", 0}, {"1e-400", ERANGE}, {"1e400", ERANGE},
    };
    for (const auto& c : cases) {
        const std::string message = std::string("Cannot deserialize number '") + c.text + "' from text.";
        const std::string reason = CException::systemErrorText(c.code);
        auto e = expectConversionFailure([&] { CNumberConversion::toDouble(c.text); }, message, reason,
                                         "CNumberConversion::toDouble");
        EXPECT_EQ(e.errorCode(), c.code) << "'" << c.text << "'";
        e = expectConversionFailure([&] { CNumberConversion::toFloat(c.text); }, message, reason,
                                    "CNumberConversion::toFloat");
        EXPECT_EQ(e.errorCode(), c.code) << "'" << c.text << "'";
    }
}

TEST(CNumberConversionToDouble, FloatRefusesValuesOutsideItsRange) {
    for (const char* text : {"1e39", "-1e39", "1e-50"}) {
        auto e = expectConversionFailure([&] { CNumberConversion::toFloat(text); },
                                         std::string("Cannot deserialize number '") + text + "' from text.",
                                         CException::systemErrorText(ERANGE),
                                         "CNumberConversion::toFloat");
        EXPECT_EQ(e.errorCode(), ERANGE) << text;
        EXPECT_NO_THROW(CNumberConversion::toDouble(text)) << text;
    }
}

TEST(CNumberConversionObject, ReportsMagnitudeAndSign) {
    struct Case {
        const char* text;
        int radix;
        bool valid;
        uint64_t magnitude;
        bool isSigned;
        bool negative;
    };
    const Case cases[] = {
        {"  42", 10, true, 42, false, false},
        {"-0", 10, true, 0, true, true},
        {"+0", 10, true, 0, true, false},
        {"-42", 10, true, 42, true, true},
        {"18446744073709551615", 10, true, UINT64_MAX, false, false},
        {"+9223372036854775807", 10, true, 9223372036854775807ULL, true, false},
        {"-9223372036854775808", 10, true, 9223372036854775808ULL, true, true},
        {"0x10", 16, true, 16, false, false},
        {"-0x10", 0, true, 16, true, true},
        {"\t-5", 10, true, 5, true, true}, // the sign after any white space the reading skips
        {"", 10, false, 0, false, false},
        {"   ", 10, false, 0, false, false},
        {"42 ", 10, false, 0, false, false},
        {"4x", 10, false, 0, false, false},
        {"+18446744073709551615", 10, false, 0, true, false},
        {"-9223372036854775809", 10, false, 0, true, true},
        {"18446744073709551616", 10, false, 0, false, false},
        {"- 5", 10, false, 0, true, true},
    };
    for (const auto& c : cases) {
        const CNumberConversion n(c.text, c.radix);
        EXPECT_EQ(n.isValid(), c.valid) << "'" << c.text << "'";
        if (!c.valid)
            continue;
        EXPECT_EQ(n.value(), c.magnitude) << "'" << c.text << "'";
        EXPECT_EQ(n.isSigned(), c.isSigned) << "'" << c.text << "'";
        EXPECT_EQ(n.isNegative(), c.negative) << "'" << c.text << "'";
    }
}

TEST(CNumberConversionObject, AccessorsOfAnInvalidTextThrow) {
    const CNumberConversion n("abc");
    const std::function<void()> calls[] = {[&] { n.value(); }, [&] { n.isSigned(); },
                                           [&] { n.isNegative(); }};
    for (const auto& call : calls)
        expectConversionFailure(call, "Cannot deserialize number from text.",
                                "Value 'abc' is not a valid number.", "CNumberConversion::value");
    const CNumberConversion empty("");
    expectConversionFailure([&] { empty.value(); }, "Cannot deserialize number from text.",
                            "Value '' is not a valid number.", "CNumberConversion::value");
}

TEST(CNumberConversionIsNumber, TellsCompleteNumbers) {
    struct Case {
        const char* text;
        int radix;
        bool number;
    };
    const Case cases[] = {
        {"", 10, false},
        {"42", 10, true},
        {" 42", 10, true},
        {"-5", 10, true},
        {"+5", 10, true},
        {"1-2", 10, false},
        {"42 ", 10, false},
        {"18446744073709551615", 10, true},
        {"18446744073709551616", 10, false},
        {"-9223372036854775808", 10, true},
        {"-9223372036854775809", 10, false},
        {"ff", 16, true},
        {"ff", 10, false},
        {"0x10", 0, true},
        {"   ", 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNumberConversion::isNumber(c.text, c.radix), c.number)
            << "'" << c.text << "' radix " << c.radix;
}

TEST(CNumberConversionToString, PrintsEveryWidth) {
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {CNumberConversion::int8ToString(-1), "-1"},
        {CNumberConversion::int8ToString(INT8_MIN), "-128"},
        {CNumberConversion::uint8ToString(UINT8_MAX), "255"},
        {CNumberConversion::int16ToString(INT16_MIN), "-32768"},
        {CNumberConversion::uint16ToString(UINT16_MAX), "65535"},
        {CNumberConversion::uint32ToString(UINT32_MAX), "4294967295"},
        {CNumberConversion::int32ToString(INT32_MIN), "-2147483648"},
        {CNumberConversion::uint64ToString(UINT64_MAX), "18446744073709551615"},
        {CNumberConversion::int64ToString(INT64_MIN), "-9223372036854775808"},
        {CNumberConversion::longToString(INT32_MIN), "-2147483648"},
        {CNumberConversion::ulongToString(UINT32_MAX), "4294967295"},
        {CNumberConversion::intToString(-5), "-5"},
        {CNumberConversion::uintToString(UINT32_MAX), "4294967295"},
        {CNumberConversion::shortToString(INT16_MAX), "32767"},
        {CNumberConversion::ushortToString(UINT16_MAX), "65535"},
        {CNumberConversion::doubleToString(0.1), "0.1"},
        {CNumberConversion::doubleToString(1234.567), "1234.57"},
        {CNumberConversion::doubleToString(-1e20), "-1e+20"},
        {CNumberConversion::floatToString(1.5f), "1.500000"},
        {CNumberConversion::floatToString(FLT_MAX), "340282346638528859811704183484516925440.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(CNumberConversionToString, ReadsBackWhatItPrints) {
    for (const int64_t v : {INT64_MIN, int64_t(-1), int64_t(0), int64_t(1), INT64_MAX})
        EXPECT_EQ(CNumberConversion::toInt64(CNumberConversion::int64ToString(v)), v);
    for (const uint64_t v : {uint64_t(0), uint64_t(UINT32_MAX) + 1, UINT64_MAX})
        EXPECT_EQ(CNumberConversion::toUInt64(CNumberConversion::uint64ToString(v)), v);
    for (const int32_t v : {INT32_MIN, 0, INT32_MAX})
        EXPECT_EQ(CNumberConversion::toLong(CNumberConversion::longToString(v)), v);
}
