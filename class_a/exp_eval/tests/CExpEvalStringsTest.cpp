// class_a/exp_eval/tests/CExpEvalStringsTest.cpp
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/tests/EvalSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using qel::CExpEval;
using namespace qel::test;

namespace {

const ValueCase kStrings[] = {
    {"$UCASE('abc')", "string:ABC"},
    {"$UCASE('Mixed 1 ä')", "string:MIXED 1 ä"},
    {"$UCASE(5)", "uinteger:5"},
    {"$UCASE('a', 'b')", "string:B"},
    {"$UCASE()", "error: Failed to execute function $UCASE(). (Not enough arguments.)"},
    {"$LCASE('ABC')", "string:abc"},
    {"$LCASE(TRUE)", "boolean:true"},
    {"$LCASE()", "error: Failed to execute function $LCASE(). (Not enough arguments.)"},
    {"$LEN('abc')", "integer:3"},
    {"$LEN(12345)", "integer:5"},
    {"$LEN(' ab ')", "integer:2"},
    {"$LEN(\"\")", "integer:0"},
    {"$LEN('a', 'bcd')", "integer:3"},
    {"$LEN('abc') * 2", "integer:6"},
    {"$LEN()", "error: Failed to execute function $LEN(). (Not enough arguments.)"},
    {"$LEFT('abcdef', 2)", "string:ab"},
    {"$LEFT('abc', 10)", "string:abc"},
    {"$LEFT('abc', 3)", "string:abc"},
    {"$LEFT('abc', '-1')", "string:abc"},
    {"$LEFT('abc',-1)", "string:abc"},
    // After a blank "-" subtracts.
    {"$LEFT('abc', -1)",
     "error: Cannot perform 'subtraction' (-) on string values. (Illegal operation.)"},
    {"$LEFT('abc', 0)", "string:"},
    {"$LEFT('abc')", "error: Failed to execute function $LEFT(). (Not enough arguments.)"},
    {"$LEFT('abc', 1, 2)", "error: Failed to execute function $LEFT(). (Too many arguments.)"},
    {"$LEFT('abc', 'x')",
     "error: Cannot convert variant value 'x' to type 'integer'. (Value is not an integer.)"},
    {"$RIGHT('abcdef', 2)", "string:ef"},
    {"$RIGHT('abc', 10)", "string:abc"},
    {"$RIGHT('abc', 0)", "string:"},
    {"$RIGHT('a b', 2)", "string:b"},
    {"$RIGHT('abc', '-1')",
     "error: Failed to execute function $RIGHT(). (Count -1 is out of bounds in string abc.)"},
    {"$RIGHT(\"\", '-2')",
     "error: Failed to execute function $RIGHT(). (Count -2 is out of bounds in string .)"},
    {"$RIGHT('abc')", "error: Failed to execute function $RIGHT(). (Not enough arguments.)"},
    {"$MID('abcdef', 1, 3)", "string:bcd"},
    {"$MID('abcdef', 2, '-1')", "string:cdef"},
    {"$MID('abcdef', 5, 9)", "string:f"},
    {"$MID('abcdef', 0, 0)", "string:"},
    {"$MID('abcdef', 6, 1)", "error: Failed to execute function $MID(). (Position 6 is out of "
                             "bounds in string abcdef.)"},
    {"$MID('abcdef', '-1', 1)", "error: Failed to execute function $MID(). (Position 4294967295 "
                              "is out of bounds in string abcdef.)"},
    {"$MID(\"\", 0, 1)",
     "error: Failed to execute function $MID(). (Position 0 is out of bounds in string .)"},
    {"$MID('abc', 1)", "error: Failed to execute function $MID(). (Not enough arguments.)"},
    {"$MID('abc', 1, 1, 1)", "error: Failed to execute function $MID(). (Too many arguments.)"},
    {"$INSTR('abcabc', 'ca')", "integer:2"},
    {"$INSTR('abc', 'x')", "integer:-1"},
    {"$INSTR('abc', 'abcd')", "integer:-1"},
    {"$INSTR('abc', \"\")", "integer:0"},
    {"$INSTR(12345, 34)", "integer:2"},
    {"$INSTR('abc')", "error: Failed to execute function $INSTR(). (Not enough arguments.)"},
    {"$INSTR('a', 'b', 'c')", "error: Failed to execute function $INSTR(). (Too many arguments.)"},
    {"$STARTSWITH('abcdef', 'abc')", "string:abc"},
    {"$STARTSWITH('12345', '12')", "uinteger:12"},
    {"$STARTSWITH('abc', 'x')", "unknown:"},
    {"$STARTSWITH('ab', 'abc')", "unknown:"},
    {"$STARTSWITH('abc', \"\")",
     "error: Cannot interpret variant. (Type cannot be deduced from an empty value.)"},
    {"$STARTSWITH('abc')",
     "error: Failed to execute function $STARTSWITH(). (Not enough arguments.)"},
    {"$MATCH('abc', 'a*')", "string:abc"},
    {"$MATCH(12, '1?')", "uinteger:12"},
    {"$MATCH('abc', 'A*')", "unknown:"},
    {"$MATCH('abc', '*')", "string:abc"},
    {"$MATCH('abc', 'a*c')", "string:abc"},
    {"$MATCH('abc', 'ab')", "unknown:"},
    {"$MATCH('abc', 'x[')", "error: Failed to execute function $MATCH(). (Pattern 'x[' has a "
                            "set without its closing ']'.)"},
    {"$MATCH('abc')", "error: Failed to execute function $MATCH(). (Not enough arguments.)"},
};

struct PatternCase {
    const char* text;
    const char* pattern;
    bool match;
};
const PatternCase kPatterns[] = {
    {"b", "[a-c]", true},       {"d", "[a-c]", false},      {"d", "[^a-c]", true},
    {"b", "[^a-c]", false},     {"a", "[ab]", true},        {"c", "[ab]", false},
    {"?", "\\?", true},         {"x", "\\?", false},        {"*", "\\*", true},
    {"a", "\\*", false},        {"\\", "\\\\", true},       {"a", "a\\", false},
    {"a\\", "a\\", false},      {"", "*", true},            {"abc", "*", true},
    {"", "", true},             {"a", "", false},           {"abc", "abcd", false},
    {"abcd", "abc", false},     {"d", "[a-c-e]", true},     {"f", "[a-c-e]", false},
    {"-", "[-a]", false},       {"a", "[-a]", false},       {"a", "[a-]", true},
    {"-", "[a-]", false},       {"]", "[]]", false},        {"x]", "[]x]", false},
    {"a", "[ -~]", true},       {"\xE9", "[a-z]", false},   {"\xE9", "[\x80-\xFF]", true},
    {"a", "[\x01-\xFF]", false}, {"\\", "[\\]", true},      {"xaybzc", "*a*b*c", true},
    {"xaybz", "*a*b*c", false}, {"aab", "*ab", true},       {"", "*?", false},
    {"a", "?*", true},          {"abc", "a**c", true},      {"[abc", "\\[abc", true},
    {"abc", "a?c", true},       {"ac", "a?c", false},       {"ab", "a[^x]", true},
};

} // namespace

class CExpEvalStringsTest : public ::testing::Test {
protected:
    CExpEval _evaluator{nullptr};
};

TEST_F(CExpEvalStringsTest, WorkOnTheTextFormsOfValues) {
    for (const auto& c : kStrings)
        EXPECT_EQ(evaluate(_evaluator, c.text), c.value) << c.text;
}

TEST_F(CExpEvalStringsTest, OneValuePerArgumentKeepsEveryValue) {
    EXPECT_EQ(call(CExpEval::_ucase, _evaluator, {text("a"), text("b")}).toString(), "A,B");
    EXPECT_EQ(call(CExpEval::_len, _evaluator, {text("ab"), text(" c ")}).toString(), "2,1");
}

TEST_F(CExpEvalStringsTest, PiecesLoseQuotesAndBlanksAtTheirEnds) {
    const qel::CVariant four(int64_t{4}), two(int64_t{2});
    EXPECT_EQ(call(CExpEval::_left, _evaluator, {text("don't"), four}).toString(), "don");
    EXPECT_EQ(call(CExpEval::_right, _evaluator, {text("a b"), two}).toString(), "b");
    EXPECT_EQ(call(CExpEval::_mid, _evaluator, {text("x \"y\" z"), two, qel::CVariant(int64_t{3})})
                  .toString(),
              "y");
}

TEST_F(CExpEvalStringsTest, MatchesTheWildcardLanguage) {
    for (const auto& c : kPatterns) {
        const auto results = call(CExpEval::_match, _evaluator, {text(c.text), text(c.pattern)});
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results.back().isKnown(), c.match)
            << "text '" << c.text << "' pattern '" << c.pattern << "'";
    }
}

TEST_F(CExpEvalStringsTest, RefusesASetWithoutItsBracketWhereverItStands) {
    for (const char* pattern : {"x[", "[abc", "[^", "*[", "a[b]c[d", "[]x["}) {
        const auto e = qel::test::expectFailure(
            [&] { call(CExpEval::_match, _evaluator, {text("zzz"), text(pattern)}); },
            "Failed to execute function $MATCH().",
            std::string("Pattern '") + pattern + "' has a set without its closing ']'.");
        EXPECT_EQ(e.method(), "CExpEval::_match");
        EXPECT_EQ(e.className(), "static");
        EXPECT_EQ(e.module(), "exp_eval");
    }
}
