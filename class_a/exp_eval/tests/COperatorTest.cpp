// class_a/exp_eval/tests/COperatorTest.cpp
#include "class_a/exp_eval/COperator.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using qel::COperator;
using qel::test::expectFailure;

namespace {

struct TextCase {
    const char* text;
    int code;
};
// Every text that is read, with its code.
const TextCase kTexts[] = {
    {"$", 1},   {":", 3},   {"!", 4},   {"~", 6},   {"*", 7},   {"/", 8},  {"+", 9},
    {"-", 10},  {"<", 11},  {"<=", 12}, {">", 13},  {">=", 14}, {"==", 15}, {"!=", 16},
    {"&", 17},  {"^", 18},  {"|", 19},  {"&&", 20}, {"||", 21}, {"?", 22}, {"=", 23},
    {",", 24},  {"(", 25},  {")", 26},
};

} // namespace

TEST(COperatorText, ReadsEachOperatorTextAndWritesItBack) {
    for (const auto& c : kTexts) {
        const COperator op{std::string(c.text)};
        EXPECT_EQ(op.code(), c.code) << c.text;
        EXPECT_EQ(op.toString(), c.text) << c.text;
    }
}

TEST(COperatorText, WritesTheCodesWithoutText) {
    EXPECT_EQ(COperator().toString(), "unknown");
    EXPECT_EQ(COperator(2).toString(), "$$");
    EXPECT_EQ(COperator(5).toString(), "-");
}

TEST(COperatorText, RefusesAnythingButAnExactOperatorText) {
    for (const char* text : {"$$", "unknown", "", " +", "+ ", "=>", "**", "and"}) {
        expectFailure([&] { COperator op{std::string(text)}; },
                      std::string("Cannot assign operator from text '") + text + "'.",
                      "Illegal value.");
    }
}

TEST(COperatorText, FailedAssignmentKeepsTheCode) {
    COperator op(9);
    expectFailure([&] { op = std::string("x"); }, "Cannot assign operator from text 'x'.",
                  "Illegal value.");
    EXPECT_EQ(op.code(), 9);
}

TEST(COperatorCode, AcceptsZeroToTwentySixOnly) {
    for (int code = 0; code <= 26; ++code)
        EXPECT_EQ(COperator(code).code(), code);
    expectFailure([] { COperator op(27); }, "Cannot set variant operator type '27'.",
                  "Illegal value.");
    expectFailure([] { COperator op(-1); }, "Cannot set variant operator type '4294967295'.",
                  "Illegal value.");
    COperator op;
    expectFailure([&] { op = static_cast<unsigned char>(200); },
                  "Cannot set variant operator type '200'.", "Illegal value.");
}

TEST(COperatorCode, OnlyPrefixCallAndGroupingOperatorsTakeOneOperand) {
    for (int code = 0; code <= 26; ++code) {
        const bool single = code == 0 || code == 1 || code == 2 || code == 4 || code == 5 ||
                            code == 6 || code == 25 || code == 26;
        EXPECT_EQ(COperator(code).takesTwoOperands(), !single) << code;
    }
}

TEST(COperatorCode, LowerCodesBindMoreTightly) {
    const COperator times(7), divide(8), plus(9);
    EXPECT_TRUE(times < divide);
    EXPECT_TRUE(divide <= divide);
    EXPECT_TRUE(plus > divide);
    EXPECT_TRUE(plus >= plus);
    EXPECT_FALSE(plus < times);
}
