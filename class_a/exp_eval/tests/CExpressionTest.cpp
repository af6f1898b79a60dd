// class_a/exp_eval/tests/CExpressionTest.cpp
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CExpression.h"
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>

using qel::CExpEval;
using qel::CExpression;
using qel::test::expectFailure;

class CExpressionTest : public ::testing::Test {
protected:
    // The texts of the exceptions reported to this thread's facade, innermost first.
    std::vector<std::string> reported() {
        std::vector<std::string> texts;
        for (const auto& e : _controller.exceptionFacade()->stack())
            texts.push_back(e.get()->text());
        return texts;
    }

    // The controller must be declared before the evaluator, which is given its address: members
    // are built in this order and destroyed in reverse, so the controller outlives the evaluator.
    qel::test::TestController _controller;
    CExpEval _evaluator{&_controller};
};

TEST_F(CExpressionTest, ReadsBracketedTextsAsExpressionsAndOthersAsLiterals) {
    struct Case {
        const char* text;
        const char* values;
        const char* type;
    };
    // Brackets decide how a text is read: "a+b" stays a literal string, while "[a+b]" joins two
    // strings to "ab". Likewise "1, 2" is one string, but " [1, 2] " is a list of two numbers, the
    // last in front. Literals still get a deduced type, lose their outer blanks and shed one pair
    // of quotes.
    const Case cases[] = {
        {"192.168.0.1", "192.168.0.1", "ip address"},
        {"[192.168.0.1]", "192.168.0.1", "ip address"},
        {"a+b", "a+b", "string"},
        {"[a+b]", "ab", "string"},
        {"  hello  ", "hello", "string"},
        {"\"in quotes\"", "in quotes", "string"},
        {"'single'", "single", "string"},
        {"1, 2", "1, 2", "string"},
        {" [1, 2] ", "2,1", "uinteger"},
        {"42", "42", "uinteger"},
        {"$F()", "$F()", "string"},
    };
    for (const auto& c : cases) {
        CExpression expression(&_evaluator, c.text);
        // text() returns the text as it was given, with the blanks and quotes that the value has
        // lost.
        EXPECT_EQ(expression.text(), c.text);
        const qel::CMultiVariant& values = *expression;
        EXPECT_EQ(values.toString(), c.values) << c.text;
        EXPECT_EQ(values.back().type().string(), c.type) << c.text;
    }
}

TEST_F(CExpressionTest, TellsLiteralTextsFromExpressions) {
    struct Case {
        const char* text;
        bool literal;
    };
    // The first and the last character that aren't blanks must be "[" and "]". A tab doesn't count
    // as a blank, so "\t[x]" is a literal. The brackets needn't belong together, which makes "[1]
    // + [2]" an expression.
    const Case cases[] = {
        {"", true},      {"   ", true},  {"abc", true},   {"[", true},      {"]", true},
        {"[]", false},   {" [x] ", false}, {"[x", true},  {"x]", true},     {"\t[x]", true},
        {"[1] + [2]", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CExpression::isLiteralText(c.text), c.literal) << '"' << c.text << '"';
}

TEST_F(CExpressionTest, EmptyTextHasNoTreeAndFailsToEvaluate) {
    CExpression expression(&_evaluator, "");
    EXPECT_TRUE(expression.isEmpty());
    EXPECT_FALSE(expression.syntaxTree().isValid());
    // Constructing from an empty text succeeds; the error comes with the first evaluation. The
    // exception names the expression as its object, while the underlying cause is found in the
    // facade's stack.
    const auto e = expectFailure([&] { *expression; }, "Cannot execute expression ''.",
                                 "Expression does not evaluate.");
    EXPECT_EQ(e.method(), "CExpression::operator*");
    EXPECT_EQ(e.module(), "exp_eval");
    EXPECT_EQ(e.object(), &expression);
    EXPECT_EQ(reported(),
              (std::vector<std::string>{"Cannot execute expression. (Invalid syntax tree.)"}));
    // postfix needs the tree and has no check of its own for an empty expression, so the failure
    // is that of the null pointer.
    expectFailure([&] { expression.postfix(); }, "Cannot dereference pointer.",
                  "Pointee is null.");
}

TEST_F(CExpressionTest, BlankTextFailsInTheTypeGuessAndReportsIt) {
    CExpression expression(&_evaluator);
    // A blank text isn't empty, so it is treated as a literal: trimmed to nothing and wrapped in
    // single quotes. The message adds its own quotes around that '' and so shows four in a row.
    const auto e = expectFailure([&] { expression = std::string("   "); },
                                 "Cannot parse expression ''''.",
                                 "Expression does not evaluate.");
    EXPECT_EQ(e.method(), "CExpression::operator=");
    EXPECT_EQ(e.severity(), qel::CException::Error);
    EXPECT_EQ(expression.text(), "   ");
    EXPECT_EQ(reported(), (std::vector<std::string>{
                              "Cannot interpret variant. (Type cannot be deduced from an empty "
                              "value.)"}));
}

TEST_F(CExpressionTest, FailedAssignmentKeepsThePreviousTree) {
    CExpression expression(&_evaluator, "[1 + 2]");
    expectFailure([&] { expression = std::string("[(1]"); }, "Cannot parse expression '[(1]'.",
                  "Expression does not evaluate.");
    // After a failed assignment text and tree no longer belong together: text() returns the
    // refused "[(1]", while evaluation still uses the tree of "[1 + 2]" and gives 3.
    EXPECT_EQ(expression.text(), "[(1]");
    EXPECT_EQ((*expression).toString(), "3");
    EXPECT_EQ(reported(), (std::vector<std::string>{
                              "Cannot parse expression '[(1]'. (Mismatched parentheses.)"}));
}

TEST_F(CExpressionTest, EvaluationFailureReportsTheCauseAndNamesTheText) {
    // Parsing doesn't look up function names, so construction succeeds and the unknown NOPE is
    // noticed only when the expression is evaluated.
    CExpression expression(&_evaluator, "[$NOPE()]");
    expectFailure([&] { *expression; }, "Cannot execute expression '[$NOPE()]'.",
                  "Expression does not evaluate.");
    EXPECT_EQ(reported(),
              (std::vector<std::string>{"Runtime error. (Unknown function 'NOPE'.)"}));
}

TEST_F(CExpressionTest, CopiesShareTheTreeUntilTheyAreAssigned) {
    CExpression first(&_evaluator, "[2 * 3]");
    CExpression copy(first);
    EXPECT_EQ(copy.syntaxTree(), first.syntaxTree());
    EXPECT_EQ(copy.text(), "[2 * 3]");
    // Assigning a text gives the copy a tree of its own and doesn't alter the shared one, so the
    // original still yields 6.
    copy = std::string("[2 + 3]");
    EXPECT_NE(copy.syntaxTree(), first.syntaxTree());
    EXPECT_EQ((*first).toString(), "6");
    EXPECT_EQ((*copy).toString(), "5");
    EXPECT_EQ(first.text(), "[2 * 3]");

    // Built without an evaluator, this object could not evaluate a text of its own; the assignment
    // has to bring over what evaluation needs along with the tree.
    CExpression assigned(nullptr);
    assigned = first;
    EXPECT_EQ(assigned.syntaxTree(), first.syntaxTree());
    EXPECT_EQ((*assigned).toString(), "6");
}

TEST_F(CExpressionTest, ComparesTextsThenTokenSequences) {
    const CExpression a(&_evaluator, "[1+2]");
    const CExpression b(&_evaluator, "[1+2]");
    const CExpression spaced(&_evaluator, "[1 + 2]");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    // Expressions with different texts are unequal even if their trees are equal, as the blanks in
    // "[1 + 2]" show.
    EXPECT_FALSE(a == spaced);
    EXPECT_TRUE(a != spaced);
    EXPECT_TRUE(*a.syntaxTree().get() == *spaced.syntaxTree().get());
    // Tokens are joined without separators, so "12+" stands for 1, 2 and "+", and can't be split
    // back into its tokens.
    EXPECT_EQ(a.postfix(), "12+");
    EXPECT_EQ(CExpression(&_evaluator, "[$F(a, 1)]").postfix(), "Fa1$");
    const CExpression none1(&_evaluator), none2(&_evaluator);
    // The equal empty texts don't settle the comparison; it goes on to the trees, and neither
    // expression has one.
    expectFailure([&] { (void)(none1 == none2); }, "Cannot dereference pointer.",
                  "Pointee is null.");
}

TEST_F(CExpressionTest, WithoutAnEvaluatorNonEmptyTextsFail) {
    CExpression expression(nullptr);
    // The literal 1 is put in quotes before it is parsed, hence the doubled quotes in the message.
    expectFailure([&] { expression = std::string("1"); }, "Cannot parse expression ''1''.",
                  "Expression does not evaluate.");
    // An empty text needs no parsing, so it can be assigned even without an evaluator.
    expression = std::string();
    EXPECT_TRUE(expression.isEmpty());
}
