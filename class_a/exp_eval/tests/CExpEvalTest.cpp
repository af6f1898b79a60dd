// class_a/exp_eval/tests/CExpEvalTest.cpp
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CExpression.h"
#include "class_a/exp_eval/tests/EvalSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel;

using qel::CExpEval;
using qel::CMultiVariant;
using qel::COperator;
using qel::CVariant;
using namespace qel::test;

namespace {

// Expected postfix is written in reading order, operands first, with blanks between tokens.
// Negation appears as "neg" so that it can't be mistaken for the subtraction "-".
struct PostfixCase {
    const char* text;
    const char* postfix;
};
// Since equal operators group to the right, "8 - 2 - 1" becomes "8 2 1 - -". "+" binds more
// tightly than "-", so "1 - 2 + 3" gives "1 2 3 + -" while "1 + 2 - 3" gives "1 2 + 3 -". A
// function name stands before its arguments and "$" after them, and "$NOW" yields the same tokens
// as "$NOW()". A surplus closing parenthesis is dropped, as in "5)".
const PostfixCase kPostfix[] = {
    {"[1 + 2]", "1 2 +"},
    {"[[ 1 ]]", "1"},
    {"8 - 2 - 1", "8 2 1 - -"},
    {"1 - 2 + 3", "1 2 3 + -"},
    {"1 + 2 - 3", "1 2 + 3 -"},
    {"8 / 4 * 2", "8 4 2 * /"},
    {"8 * 4 / 2", "8 4 * 2 /"},
    {"2 * 3 + 4", "2 3 * 4 +"},
    {"a || b && c", "a b c && ||"},
    {"a && b || c", "a b && c ||"},
    {"a & b ^ c | d", "a b & c ^ d |"},
    {"a | b ^ c & d", "a b c d & ^ |"},
    {"a < b <= c", "a b < c <="},
    {"a <= b < c", "a b c < <="},
    {"x > 1 ? 10 : 20", "x 1 > 10 20 ?"},
    {"a ? b + 1 : c", "a b 1 c + ?"},
    {"a ? (b + 1) : c", "a b 1 + c ?"},
    {"a ? b : c + 1", "a b c 1 + ?"},
    {"a ? b : c ? d : e", "a b c d e ? ?"},
    {"-5", "5 neg"},
    {"3*-2", "3 2 neg *"},
    {"3 * -2", "3 * 2 -"},
    {"a --b", "a b neg -"},
    {"(1) - 2", "1 2 -"},
    {"!a && ~b", "a ! b ~ &&"},
    {"1 < = 2", "1 < 2 ="},
    {"$F(a, b)", "F a b $"},
    {"$F()", "F $"},
    {"$NOW()", "NOW $"},
    {"$NOW", "NOW $"},
    {"$LEN('abc') * 2", "LEN abc $ 2 *"},
    {"$F($G(1), 2)", "F G 1 $ 2 $"},
    {"$F(), $G()", "F $ G $"},
    {"1, 2, 3", "1 2 3"},
    {"1 + 2)", "1 2 +"},
    {"5)", "5"},
    {"'a+b'", "a+b"},
    {"\"a+b\"", "a+b"},
    // One quote state for both quote characters: the double quote closes the single one.
    {"'a\"+b'", "a\" b +"},
    {"1.2.3.4:67", "1.2.3.4 67"},
    {"01-02-03", "1 2 3 - -"},
    {"'01-02-03'", "01-02-03"},
    {"x = 1", "x 1 ="},
};

// The value is the text after interpretation, so it can differ from the input: "TRUE" comes back
// as "true" and "'+42'" as "42".
struct TypeCase {
    const char* text;
    const char* type;
    int subtype;
    const char* value;
};
const TypeCase kTypes[] = {
    {"42", "uinteger", 0, "42"},
    {"'+42'", "integer", 0, "42"},
    {"'-5'", "integer", 0, "-5"},
    {"TRUE", "boolean", 0, "true"},
    {"false", "boolean", 0, "false"},
    {"'yes'", "string", 0, "yes"},
    {"abc", "string", 0, "abc"},
    {"' padded '", "string", 0, " padded "},
    {"\"quoted\"", "string", 0, "quoted"},
    {"192.168.0.1", "ip address", 3, "192.168.0.1"},
    {"'::1'", "ip address", 4, "::1"},
    {"'1.2.3.4:67'", "ip endpoint", 0, "1.2.3.4:67"},
    {"'1.2.3.4:80x'", "ip endpoint", 0, "1.2.3.4:80"},
    {"'1.2.3.4:0'", "ip endpoint", 0, "1.2.3.4:0"},
    {"'[::1]:547'", "ip endpoint", 0, "[::1]:547"},
    {"'01-02-03'", "byte sequence", 0, "01-02-03"},
    {"'Thu Jan 01 00:01:00 1970'", "time", 0, "Thu Jan 01 00:01:00 1970"},
    {"'$x'", "string", 1, "$x"},
};

} // namespace

class CExpEvalTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so a function registered on this evaluator
    // in one test is unknown in the next.
    CExpEval _evaluator{nullptr};
};

TEST_F(CExpEvalTest, ConvertsInfixToPostfixByOperatorCode) {
    for (const auto& c : kPostfix)
        EXPECT_EQ(postfixOf(_evaluator, c.text), c.postfix) << c.text;
}

// Subtype 1 marks a function name and 0 an ordinary operand. In "$F(a) + $G" the operands F, a and
// G therefore give 1, 0, 1, with or without an argument list after the name.
TEST_F(CExpEvalTest, MarksTheOperandAfterDollarAsFunctionName) {
    std::list<CToken> postfix;
    _evaluator.parse("$F(a) + $G", postfix);
    std::vector<int> subtypes;
    // parse leaves the first token of the reading order at the back of the list, so the walk runs
    // in reverse to meet F before a and G.
    for (auto it = postfix.rbegin(); it != postfix.rend(); ++it)
        if (!it->isOperator())
            subtypes.push_back(it->value().subtype().value());
    EXPECT_EQ(subtypes, (std::vector<int>{1, 0, 1}));
    // The name is kept as written, quotes included.
    _evaluator.parse("$'F'()", postfix);
    // The same list is passed to parse twice; its old content is replaced, so back() is the first
    // token of the second text.
    EXPECT_EQ(postfix.back().value().string(), "'F'");
}

TEST_F(CExpEvalTest, TellsNegationFromSubtractionByThePreviousToken) {
    struct Case {
        const char* text;
        std::vector<int> codes;
    };
    // A minus is a negation at the start, after an operator and after an opening parenthesis, but
    // a subtraction after an operand or a closing parenthesis. Codes are listed in postfix order,
    // so in "$F(-1)" the negation of the argument comes before the call.
    const Case cases[] = {
        {"-5", {COperator::Negate}},
        {"5-3", {COperator::Subtract}},
        {"5 -3", {COperator::Subtract}},
        {"(5)-3", {COperator::Subtract}},
        {"2*-3", {COperator::Negate, COperator::Multiply}},
        {"(-3)", {COperator::Negate}},
        {"$F(-1)", {COperator::Negate, COperator::Function}},
    };
    for (const auto& c : cases) {
        std::list<CToken> postfix;
        _evaluator.parse(c.text, postfix);
        std::vector<int> codes;
        for (auto it = postfix.rbegin(); it != postfix.rend(); ++it)
            if (it->isOperator())
                codes.push_back(it->getOperator().code());
        EXPECT_EQ(codes, c.codes) << c.text;
    }
}

TEST_F(CExpEvalTest, DeducesOperandTypesFromTheirText) {
    for (const auto& c : kTypes) {
        CMultiVariant results = qel::test::evaluateAll(_evaluator, c.text);
        // back() below needs an element, so a wrong count has to end the test here instead of
        // merely being recorded.
        ASSERT_EQ(results.size(), 1u) << c.text;
        const CVariant& v = results.back();
        EXPECT_EQ(v.type().string(), c.type) << c.text;
        EXPECT_EQ(v.subtype().value(), c.subtype) << c.text;
        EXPECT_EQ(v.string(), c.value) << c.text;
    }
}

TEST_F(CExpEvalTest, EmptyTextsGiveTreesWithoutRoots) {
    // Outer blanks and nested brackets are stripped before tokens are counted, and nothing at all
    // is left of these texts. A blank inside the brackets makes the difference: "[ ]" is refused
    // by compile in the next test.
    for (const char* text : {"", "[]", "  [[]] "}) {
        const auto tree = _evaluator.compile(text);
        ASSERT_TRUE(tree.isValid()) << text;
        // A tree without roots is still a valid tree, so compiling succeeds and the failure is put
        // off until execute, in both its list form and its single-value form.
        EXPECT_EQ(tree.get()->count(), 0) << text;
        CMultiVariant results;
        expectFailure([&] { _evaluator.execute(results, tree); }, "No result calculated.",
                      "Expression evaluates to nothing.");
        CVariant one;
        expectFailure([&] { _evaluator.execute(one, tree); }, "No result calculated.",
                      "Expression evaluates to nothing.");
    }
}

TEST_F(CExpEvalTest, RefusesTextsWithoutTokensAndUnclosedParentheses) {
    struct Case {
        const char* text;
        const char* message;
        const char* reason;
    };
    // The first three texts hold characters but no token, the next two leave a parenthesis open,
    // and the last two hold an empty quoted operand whose type can't be deduced. In "1, ''" the
    // valid first expression doesn't save the list. Messages quote the whole text, brackets
    // included.
    const Case cases[] = {
        {"[ ]", "Invalid expression.", "Expression '[ ]' evaluates to nothing."},
        {"()", "Invalid expression.", "Expression '()' evaluates to nothing."},
        {",", "Invalid expression.", "Expression ',' evaluates to nothing."},
        {"(1 + 2", "Cannot parse expression '(1 + 2'.", "Mismatched parentheses."},
        {"[((1)]", "Cannot parse expression '[((1)]'.", "Mismatched parentheses."},
        {"''", "Cannot interpret variant.", "Type cannot be deduced from an empty value."},
        {"1, ''", "Cannot interpret variant.", "Type cannot be deduced from an empty value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto e = expectFailure([&] { _evaluator.compile(c.text); }, c.message, c.reason);
        // The module name is checked just for the two messages of the evaluator, not for the type
        // deduction. The std::string matters: comparing two const char pointers would compare
        // addresses instead of characters.
        if (std::string(c.message) != "Cannot interpret variant.") {
            EXPECT_EQ(e.module(), "exp_eval");
        }
    }
}

TEST_F(CExpEvalTest, ParseFailuresNameTheirMethodAndThrower) {
    auto e = expectFailure([&] { _evaluator.compile("(1"); }, "Cannot parse expression '(1'.",
                           "Mismatched parentheses.");
    // Both failures come out of compile, yet they name the inner method that raised them. The
    // class name is that of the evaluator for parse and the word "static" for _isUsable.
    EXPECT_EQ(e.method(), "CExpEval::parse");
    EXPECT_EQ(e.className(), "qel::CExpEval");
    EXPECT_EQ(e.severity(), qel::CException::Error);
    e = expectFailure([&] { _evaluator.compile("()"); }, "Invalid expression.",
                      "Expression '()' evaluates to nothing.");
    EXPECT_EQ(e.method(), "CExpEval::_isUsable");
    EXPECT_EQ(e.className(), "static");
}

TEST_F(CExpEvalTest, ExecutingWithoutATreeFails) {
    CMultiVariant results;
    // A default-constructed pointer holds no tree at all, which is reported differently from the
    // valid but empty tree of "[]".
    const auto e = expectFailure([&] { _evaluator.execute(results, qel::CSyntaxTreeProxyPtr()); },
                                 "Cannot execute expression.", "Invalid syntax tree.");
    EXPECT_EQ(e.method(), "CExpEval::execute");
}

TEST_F(CExpEvalTest, ReadsOperatorsInTheirOrderAndErasesThem) {
    struct Case {
        const char* text;
        int code;
        const char* rest;
    };
    // Two-character operators must be tried before their one-character beginnings: "<=1" gives
    // code 12 and leaves "1", where a match on "<" would leave "=1". A blank splits them, so "< ="
    // gives 11 and leaves " =". Code 0 means that no operator stands at the given position; in
    // "x+" the later "+" isn't searched for and the text stays untouched.
    const Case cases[] = {
        {"<=1", 12, "1"}, {"<1", 11, "1"},   {"&&x", 20, "x"}, {"&x", 17, "x"},
        {"||x", 21, "x"}, {"|x", 19, "x"},   {"!=x", 16, "x"}, {"!x", 4, "x"},
        {"==x", 15, "x"}, {"=x", 23, "x"},   {"$F", 1, "F"},   {"< =", 11, " ="},
        {"x+", 0, "x+"},  {" +", 0, " +"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // Starting from false shows that finding an operator sets the flag; a miss must leave it
        // false.
        bool afterOperator = false;
        const COperator op = _evaluator._readOperator(text, 0, afterOperator);
        EXPECT_EQ(op.code(), c.code) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
        EXPECT_EQ(afterOperator, c.code != 0) << c.text;
    }
    // Without an operator the flag survives a blank only.
    std::string text = " x";
    bool afterOperator = true;
    _evaluator._readOperator(text, 0, afterOperator);
    EXPECT_TRUE(afterOperator);
    // Position 1 holds the "x". An ordinary character clears the flag, whereas the blank at
    // position 0 left it set.
    _evaluator._readOperator(text, 1, afterOperator);
    EXPECT_FALSE(afterOperator);
}

TEST_F(CExpEvalTest, ListsValuesLastExpressionFirstAndGivesTheFirstAsOneValue) {
    // Values arrive with the last expression in front, so the back of the list is the first
    // expression. That is the one returned when a single value is asked for, hence 1 for "1, 2".
    EXPECT_EQ(qel::test::evaluateAll(_evaluator, "1, 2, 3").toString(), "3,2,1");
    EXPECT_EQ(evaluate(_evaluator, "1, 2"), "uinteger:1");
    EXPECT_EQ(CExpEval::listText(qel::test::evaluateAll(_evaluator, "'a', 2")), "2,a");
}

// The grouping of the language: every operator code is a level of its own, equal codes group
// to the right, ":" binds more tightly than everything but "$".
TEST_F(CExpEvalTest, GroupsByOperatorCodeAndToTheRight) {
    struct Case {
        const char* text;
        const char* value;
    };
    // "8 - 2 - 1" is 8 - (2 - 1) = 7. "1 - 2 + 3" is 1 - (2 + 3) = -4, which wraps to 2^64 - 4 in
    // unsigned arithmetic. "1 - 2 - 3" wraps twice and ends at 2. Because ":" binds more tightly
    // than "+", "false ? 1 + 1 : 5" reads as false ? 1 : (1 + 5) and gives 6; with true it gives
    // 1, and parentheses around 1 + 1 are needed to get 2.
    const Case cases[] = {
        {"[8 - 2 - 1]", "uinteger:7"},
        {"[1 - 2 + 3]", "uinteger:18446744073709551612"},
        {"[1 + 2 - 3]", "uinteger:0"},
        {"[8 / 4 * 2]", "uinteger:1"},
        {"[8 * 4 / 2]", "uinteger:16"},
        {"10 - 3 + 2", "uinteger:5"},
        {"8 / 4 / 2", "uinteger:4"},
        {"1 - 2 - 3", "uinteger:2"},
        {"2 * 3 + 4", "uinteger:10"},
        {"2 + 3 * 4", "uinteger:14"},
        {"(8 - 2) - 1", "uinteger:5"},
        {"true || true && false", "boolean:true"},
        {"false && false || true", "boolean:true"},
        {"6 & 3 | 8", "uinteger:10"},
        {"6 | 3 & 8", "uinteger:6"},
        {"x > 1 ? 10 : 20", "uinteger:10"},
        {"true ? 1 + 1 : 5", "uinteger:1"},
        {"false ? 1 + 1 : 5", "uinteger:6"},
        {"true ? (1 + 1) : 5", "uinteger:2"},
        {"false ? 1 : 5 + 1", "uinteger:6"},
        {"false ? 1 : false ? 2 : 3", "uinteger:3"},
        {"false ? 1 : true ? 2 : 3", "uinteger:2"},
        {"true ? 1 : true ? 2 : 3", "uinteger:1"},
        {"-5", "integer:-5"},
        {"'-5'", "integer:-5"},
        {"--5", "integer:5"},
        {"3*-2", "uinteger:18446744073709551610"},
        {"5 --3", "uinteger:8"},
        {"!false", "boolean:true"},
        {"~0", "uinteger:18446744073709551615"},
        {"1 + 2)", "uinteger:3"},
        {"5)", "uinteger:5"},
        {"[[1]]", "uinteger:1"},
        {"'a' + 1", "string:a1"},
        {"1 + '2'", "uinteger:3"},
        {"[a+b]", "string:ab"},
        {"1 < 2", "boolean:true"},
        {"1 != 1", "boolean:false"},
        {"1 < 2 < 3", "boolean:false"},
        {"'b' > 'a'", "boolean:true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(_evaluator, c.text), c.value) << c.text;
}

namespace {

// The value has the "type:text" form of evaluate, or the bare word "error" where evaluation is
// expected to fail.
struct GroupingCase {
    const char* text;
    const char* bracketed;
    const char* value;
};
// Texts, their fully bracketed forms and values from the independent grouping model.
const GroupingCase kGenerated[] = {
#include "class_a/exp_eval/tests/GroupingCases.inc"
};

} // namespace

TEST_F(CExpEvalTest, GroupsAsTheReferenceModelBracketsAndEvaluates) {
    for (const auto& c : kGenerated) {
        // Evaluating both spellings tells causes apart: if just the plain text misses the value,
        // the grouping has changed; if both miss it, the operators themselves have.
        std::string plain = evaluate(_evaluator, c.text);
        std::string bracketed = evaluate(_evaluator, c.bracketed);
        // The model knows that a case fails but not why, so the reason after "error" is cut off.
        // Searching backwards from position 0 can match at the start only, which makes this a
        // prefix test; a string value can't be caught by it because it begins with "string:".
        if (plain.rfind("error", 0) == 0)
            plain = "error";
        if (bracketed.rfind("error", 0) == 0)
            bracketed = "error";
        EXPECT_EQ(plain, c.value) << c.text << "  grouped as  " << c.bracketed;
        EXPECT_EQ(bracketed, c.value) << c.bracketed;
    }
}

TEST_F(CExpEvalTest, ArithmeticFaultsFailInsteadOfTrapping) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // A 64-bit signed integer ends at 9223372036854775807, so dividing the smallest value by -1
    // has no representable result. That division, like one by zero, is undefined in C++ and has to
    // be caught before it is carried out. "5 / (3 - 3)" shows that a computed zero is caught as
    // well as a written one.
    const Case cases[] = {
        {"5 / 0", "Division by zero."},
        {"5 / (3 - 3)", "Division by zero."},
        {"'-5' / 0", "Division by zero."},
        {"'-9223372036854775808' / '-1'", "Integer overflow."},
        {"$T() / 0", "Division by zero."},
    };
    // T supplies a time value as the left operand, so the check for zero is covered for times as
    // well as for numbers. It has to be registered before the loop evaluates "$T() / 0".
    _evaluator.registerFunction("T", [](CExpEval&, CMultiVariant& results, CMultiVariant&) {
        results.push_back(CVariant(qel::CTimeT(100)));
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto e = expectFailure([&] { qel::test::evaluateAll(_evaluator, c.text); },
                                     "Cannot process arithemetic sub-expression.", c.reason);
        EXPECT_EQ(e.module(), "exp_eval");
        EXPECT_EQ(e.className(), "qel::CArithmeticExprNode");
    }
    // One above the smallest value the quotient fits again, so the overflow check must not refuse
    // every division by -1.
    EXPECT_EQ(evaluate(_evaluator, "'-9223372036854775807' / '-1'"),
              "integer:9223372036854775807");
    // -7 / 2 is -3.5 and is cut towards zero to -3, not rounded down to -4. The result stays
    // signed although 2 on its own is unsigned.
    EXPECT_EQ(evaluate(_evaluator, "'-7' / 2"), "integer:-3");
}

namespace {

// Gives back the argument at the back of the list, or 1 if there is none. The empty check is
// needed because "$ZZ.ONE()" passes no argument.
void first(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    results.push_back(arguments.empty() ? CVariant(uint64_t{1}) : arguments.back());
}
// A fixed value different from the 1 of first makes it visible which of the two callbacks ran.
void second(CExpEval&, CMultiVariant& results, CMultiVariant&) {
    results.push_back(CVariant(uint64_t{2}));
}

} // namespace

TEST_F(CExpEvalTest, RegistersFunctionsByExactNameAndReplacesThem) {
    // The constructor has already registered the built-in functions, so the test counts from here.
    // Two registrations under one name must add one entry.
    const size_t before = _evaluator.functionNames().size();
    _evaluator.registerFunction("ZZ.ONE", first);
    EXPECT_EQ(evaluate(_evaluator, "$ZZ.ONE()"), "uinteger:1");
    _evaluator.registerFunction("ZZ.ONE", second);
    EXPECT_EQ(evaluate(_evaluator, "$ZZ.ONE()"), "uinteger:2");
    const auto names = _evaluator.functionNames();
    EXPECT_EQ(names.size(), before + 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ZZ.ONE"), 1);
    // Names are matched with their case: "zz.one" doesn't find "ZZ.ONE". The lookup happens during
    // evaluation, so the failure comes from callback and not from parse.
    const auto e = expectFailure([&] { qel::test::evaluateAll(_evaluator, "$zz.one()"); },
                                 "Runtime error.", "Unknown function 'zz.one'.");
    EXPECT_EQ(e.method(), "CExpEval::callback");
    EXPECT_EQ(e.className(), "static");
}

TEST(CExpEvalGetOperands, TakesTheTopFirstAndChecksTheCount) {
    CMultiVariant stack;
    stack.push_back(CVariant(uint64_t{1}));
    stack.push_back(CVariant(uint64_t{2}));
    CVariant a, b;
    // Code 9 is "+", which takes two operands. The top of the stack, 2, goes to the first variable
    // and the 1 below it to the second, so the right operand is the one that comes off first.
    CExpEval::_getOperands(COperator(9), a, b, stack);
    EXPECT_EQ(a.string(), "2");
    EXPECT_EQ(b.string(), "1");
    EXPECT_TRUE(stack.empty());

    stack.push_back(CVariant(uint64_t{1}));
    stack.push_back(CVariant(uint64_t{2}));
    // A value that isn't on the stack shows whether a one-operand operator writes to the second
    // variable.
    CVariant untouched(true);
    // Code 4 is "!", which takes the top alone: the 1 stays on the stack and the second variable
    // keeps its value.
    CExpEval::_getOperands(COperator(4), a, untouched, stack);
    EXPECT_EQ(a.string(), "2");
    EXPECT_EQ(untouched.string(), "true");
    EXPECT_EQ(stack.toString(), "1");

    struct Case {
        int code;
        int depth;
        const char* reason;
    };
    // The depth is the number of values on the stack before the call. An empty stack gives the "at
    // least one" reason even for the binary "+", and the "two operands" reason appears when
    // exactly one value is there. "$" has a reason of its own because its missing operand is the
    // function name.
    const Case cases[] = {
        {1, 0, "Operator $ requires a function name."},
        {9, 0, "Operator + requires at least one operand."},
        {4, 0, "Operator ! requires at least one operand."},
        {9, 1, "Operator + requires two operands."},
        {22, 1, "Operator ? requires two operands."},
    };
    for (const auto& c : cases) {
        CMultiVariant s;
        for (int i = 0; i < c.depth; ++i)
            s.push_back(CVariant(uint64_t{7}));
        const auto e = expectFailure([&] { CExpEval::_getOperands(COperator(c.code), a, b, s); },
                                     "Failed to execute expression.", c.reason);
        EXPECT_EQ(e.method(), "CExpEval::_getOperands");
    }
}

TEST(CExpEvalBuiltins, RegistersExactlyTheFortySixFunctions) {
    // The comparison covers the order too, and the names come back sorted, so a new built-in
    // function has to be entered here at its alphabetical place.
    const std::vector<std::string> expected = {
        "BASE64.DECODE", "BASE64.ENCODE", "BOOL", "BYTES", "COND", "DATE", "DAY", "DECRYPT",
        "DEFAULT", "ENCRYPT", "EVAL", "FILE.EXISTS", "IF", "INSTR", "INT", "INTEGER", "IP",
        "IP.MAP", "IP.UNMAP", "LCASE", "LEFT", "LEN", "LOG", "MAC", "MATCH", "MD5", "MID",
        "MONTH", "PRINT", "RIGHT", "SDECRYPT", "SENCRYPT", "SHA1", "STARTSWITH", "STR", "STRING",
        "TEXT", "TIME", "TIME.FORMAT.LOCAL", "TIME.FORMAT.UTC", "TIME.UTC", "UCASE", "UNKNOWN",
        "USLEEP", "VALUE", "YEAR"};
    CExpEval evaluator(nullptr);
    EXPECT_EQ(evaluator.functionNames(), expected);
    // Replacing a built-in function leaves the list of names as it was but swaps the behaviour:
    // "$LEN('abc')" now returns its argument instead of a length.
    evaluator.registerFunction("LEN", first);
    EXPECT_EQ(evaluator.functionNames(), expected);
    EXPECT_EQ(evaluate(evaluator, "$LEN('abc')"), "string:abc");
}

TEST(CExpEvalBuiltins, SharedCallbacksShareTheirMessage) {
    CExpEval evaluator(nullptr);
    // INTEGER, MAC and STRING run the callbacks of INT, BYTES and STR, so their error texts name
    // the latter. Anyone looking up a reported "$INT()" must expect "$INTEGER()" in the
    // expression. Built-in names are case-sensitive as well, as "$len" shows.
    const qel::test::ValueCase cases[] = {
        {"$INTEGER()", "error: Failed to execute function $INT(). (Not enough arguments.)"},
        {"$MAC()", "error: Failed to execute function $BYTES(). (Not enough arguments.)"},
        {"$STRING()", "error: Failed to execute function $STR(). (Not enough arguments.)"},
        {"$DEFAULT(1, 2)", "uinteger:1"},
        {"$len('abc')", "error: Runtime error. (Unknown function 'len'.)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(evaluator, c.text), c.value) << c.text;
    const auto e = expectFailure([&] { qel::test::evaluateAll(evaluator, "$INTEGER()"); },
                                 "Failed to execute function $INT().", "Not enough arguments.");
    EXPECT_EQ(e.method(), "CExpEval::_int");
    EXPECT_EQ(e.className(), "static");
    EXPECT_EQ(e.module(), "exp_eval");
}

namespace {

// Reports an extra operator wherever the text goes on with "@".
class ExtraEval : public CExpEval {
public:
    ExtraEval() : CExpEval(nullptr) {}
    // The override just looks at the text and answers; removing the character from it isn't
    // possible through the const reference.
    bool isExtraOperator(bool, const std::string& rest) override {
        return !rest.empty() && rest.front() == '@';
    }
};

} // namespace

TEST(CExpEvalExtraOperator, BuildsLikeACallAndConsumesNoText) {
    ExtraEval evaluator;
    std::list<CToken> postfix;
    evaluator.parse("@x", postfix);
    // The "@" is still part of the operand, since the extra operator, shown as "$$", takes no
    // characters from the text. Directly after "$" no extra operator is added, so "$@F" is a plain
    // call of "@F".
    EXPECT_EQ(qel::test::postfixText(postfix), "@x $$");
    evaluator.parse("$@F", postfix);
    EXPECT_EQ(qel::test::postfixText(postfix), "@F $");
}

namespace {

// A text that nests `steps` times: the prefix written steps times, the leaf, then the suffix
// written steps times; each step adds `levels` levels to the tree, the leaf one.
struct NestingShape {
    const char* name;
    const char* prefix;
    const char* leaf;
    const char* suffix;
    // A call counts as two because its argument hangs below a list item node, and a conditional
    // because its branches hang below a node that pairs them. The other shapes add one operator
    // node per step.
    size_t levels;
    // Depends on the limit of 1000. With one level per step there are 999 steps: the sums reach
    // 999 + 1 = 1000, and the odd number of "!", "-" or "~" leaves the leaf inverted once.
    const char* valueAtTheLimit;
};
const NestingShape kShapes[] = {
    {"chained +", "1+", "1", "", 1, "uinteger:1000"},
    {"chained ||", "false||", "true", "", 1, "boolean:true"},
    {"run of !", "!", "true", "", 1, "boolean:false"},
    {"run of unary -", "-", "1", "", 1, "integer:-1"},
    {"run of ~", "~", "0", "", 1, "uinteger:18446744073709551615"},
    {"left-deep in parentheses", "(", "1", "+1)", 1, "uinteger:1000"},
    {"right-deep in parentheses", "1+(", "1", ")", 1, "uinteger:1000"},
    {"nested calls", "$LEN(", "'a'", ")", 2, "integer:1"},
    {"chained conditionals", "false?1:", "2", "", 2, "uinteger:2"},
};

// With two steps the left-deep shape becomes "[((1+1)+1)]". The outer brackets are those of an
// expression text and add no level.
std::string nested(const NestingShape& shape, size_t steps) {
    using qel::test::repeated;
    return "[" + repeated(shape.prefix, steps) + shape.leaf + repeated(shape.suffix, steps) + "]";
}

const char* const kTooDeep = "Expression nests deeper than 1000 levels.";

// Room for a tree at the limit with the frames of a sanitized build.
constexpr size_t kSmallStack = size_t{1} << 20;

} // namespace

TEST_F(CExpEvalTest, NestsUpToTheLimitInEveryShape) {
    // The values in kShapes and the wording of kTooDeep are written for 1000, so a changed limit
    // should show up here first and not as a series of puzzling value errors.
    ASSERT_EQ(CExpEval::kMaxNesting, 1000u);
    for (const auto& shape : kShapes) {
        // One level is set aside for the leaf and the rest is shared out among the steps. With one
        // level per step that makes 999 steps and 1000 levels; with two it makes 499 steps and 999
        // levels, as another step would go over.
        const std::string text = nested(shape, (CExpEval::kMaxNesting - 1) / shape.levels);
        EXPECT_EQ(evaluate(_evaluator, text), shape.valueAtTheLimit) << shape.name;
    }
}

// The parse refuses the text before any node exists: interpreting or dropping a deeper tree
// would recurse past the stack.
TEST_F(CExpEvalTest, ParsingRefusesDeeperNesting) {
    for (const auto& shape : kShapes) {
        // One step more than fits: 1000 steps of one level or 500 steps of two, either of which
        // comes to 1001 levels with the leaf.
        const std::string text = nested(shape, (CExpEval::kMaxNesting - 1) / shape.levels + 1);
        SCOPED_TRACE(shape.name);
        std::list<CToken> postfix;
        const auto e = expectFailure([&] { _evaluator.parse(text, postfix); },
                                     "Cannot parse expression '" + text + "'.", kTooDeep);
        EXPECT_EQ(e.method(), "CExpEval::parse");
        EXPECT_EQ(e.module(), "exp_eval");
        // compile has to pass the refusal of parse on unchanged, with the same message and reason.
        expectFailure([&] { _evaluator.compile(text); }, "Cannot parse expression '" + text + "'.",
                      kTooDeep);
    }
}

TEST_F(CExpEvalTest, HostileNestingFailsCleanly) {
    using qel::test::repeated;
    // These lie well beyond the limit, for example 600 calls at two levels each. F isn't a
    // registered function, yet the depth is what gets reported, since parsing fails before any
    // name is looked up.
    const std::string texts[] = {
        "[" + repeated("1+", 1100) + "1]",
        "[" + repeated("!", 3000) + "true]",
        "[" + repeated("$LEN(", 600) + "'a'" + repeated(")", 600) + "]",
        "[" + repeated("$F(", 600) + repeated(")", 600) + "]",
    };
    for (const auto& text : texts) {
        // The texts run to thousands of characters, so the trace shows just enough to recognise
        // the shape.
        SCOPED_TRACE(text.substr(0, 16));
        expectFailure([&] { qel::test::evaluateAll(_evaluator, text); },
                      "Cannot parse expression '" + text + "'.", kTooDeep);
        qel::CExpression expression(&_evaluator);
        // Assigning to an expression gives the same message, but the reason is replaced by the
        // general one of CExpression.
        expectFailure([&] { expression = text; }, "Cannot parse expression '" + text + "'.",
                      "Expression does not evaluate.");
    }
}

// Arguments and top-level expressions side by side are no nesting, nor are parentheses
// around one operand.
TEST_F(CExpEvalTest, LongListsAreNoNesting) {
    using qel::test::repeated;
    // Parentheses leave no token in the postfix form, so 3000 pairs around one operand add no
    // level.
    EXPECT_EQ(evaluate(_evaluator, repeated("(", 3000) + "1" + repeated(")", 3000)), "uinteger:1");
    EXPECT_EQ(evaluate(_evaluator, "$COND(" + repeated("false, ", 3000) + "7)"), "uinteger:7");
    // 3000 times "1, " and the final "2" make 3001 top-level expressions with one value apiece.
    EXPECT_EQ(qel::test::evaluateAll(_evaluator, repeated("1, ", 3000) + "2").size(), 3001u);
}

// The interpretation of a tree at the limit fits a small thread stack.
TEST_F(CExpEvalTest, TreesAtTheLimitRunOnASmallStack) {
    for (const auto& shape : kShapes) {
        const std::string text = nested(shape, (CExpEval::kMaxNesting - 1) / shape.levels);
        // The text is built outside, so the small stack of 2^20 bytes carries the evaluation and
        // not the construction of its input. A new recursive step with large frames would show up
        // here before it does in a thread with a small stack.
        qel::test::onStackOf(kSmallStack, [&] {
            EXPECT_EQ(evaluate(_evaluator, text), shape.valueAtTheLimit) << shape.name;
        });
    }
}
