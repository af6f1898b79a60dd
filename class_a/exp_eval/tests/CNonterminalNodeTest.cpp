// class_a/exp_eval/tests/CNonterminalNodeTest.cpp
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/tests/EvalSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel;

using qel::CExpEval;
using qel::CMultiVariant;
using qel::CVariant;
using namespace qel::test;

namespace {

// Every call of the recording functions: the name and its argument stack as a text.
std::vector<std::string> gCalls;

// Records the call and gives its first argument (or "done" without arguments).
template <char Name>
void record(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    gCalls.push_back(std::string(1, Name) + "(" + CExpEval::listText(arguments) + ")");
    results.push_back(arguments.empty() ? CVariant(CVariantType(CVariantType::STRING), "done")
                                        : arguments.back());
}

void nothing(CExpEval&, CMultiVariant&, CMultiVariant&) {}

} // namespace

class CNonterminalNodeTest : public ::testing::Test {
protected:
    CNonterminalNodeTest() {
        gCalls.clear();
        _evaluator.registerFunction("F", record<'F'>);
        _evaluator.registerFunction("G", record<'G'>);
        _evaluator.registerFunction("H", record<'H'>);
        _evaluator.registerFunction("NONE", nothing);
    }

    CExpEval _evaluator{nullptr};
};

TEST_F(CNonterminalNodeTest, ShortCircuitsAndConditionalsSkipTheOtherSide) {
    struct Case {
        const char* text;
        const char* value;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"false && $F()", "boolean:false", {}},
        {"true && $F(0)", "boolean:false", {"F(0)"}},
        {"true && $F(1)", "boolean:true", {"F(1)"}},
        {"true || $F()", "boolean:true", {}},
        {"false || $F(0)", "boolean:false", {"F(0)"}},
        {"$F(0) || $G(5)", "boolean:true", {"F(0)", "G(5)"}},
        {"true ? 1 : $F()", "uinteger:1", {}},
        {"false ? $F() : 2", "uinteger:2", {}},
        {"true ? $F(7) : $G(8)", "uinteger:7", {"F(7)"}},
        {"false ? $F(7) : $G(8)", "uinteger:8", {"G(8)"}},
        {"1 + 1 || $F()", "boolean:true", {}},
    };
    for (const auto& c : cases) {
        gCalls.clear();
        EXPECT_EQ(evaluate(_evaluator, c.text), c.value) << c.text;
        EXPECT_EQ(gCalls, c.calls) << c.text;
    }
}

TEST_F(CNonterminalNodeTest, EvaluatesArgumentsInTextOrderAndHandsThemLastFirst) {
    EXPECT_EQ(evaluate(_evaluator, "$F(1, 2, 3)"), "uinteger:1");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"F(3,2,1)"}));

    gCalls.clear();
    EXPECT_EQ(evaluate(_evaluator, "$F($G('a'), $H('b'), 'c')"), "string:a");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"G(a)", "H(b)", "F(c,b,a)"}));

    gCalls.clear();
    EXPECT_EQ(evaluate(_evaluator, "$F()"), "string:done");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"F()"}));

    // The roots run last top-level expression first.
    gCalls.clear();
    qel::test::evaluateAll(_evaluator, "$F(), $G()");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"G()", "F()"}));
}

TEST_F(CNonterminalNodeTest, NestedCallsAndSubExpressionsAreArguments) {
    EXPECT_EQ(evaluate(_evaluator, "$F(1 + 2, $G(4) * 2)"), "uinteger:3");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"G(4)", "F(8,3)"}));
    gCalls.clear();
    EXPECT_EQ(evaluate(_evaluator, "$F(5) * 2"), "uinteger:10");
    // A quoted operand that reads as a function name ends the argument search.
    gCalls.clear();
    EXPECT_EQ(evaluate(_evaluator, "$F('$x', 1)"), "error: Runtime error. (Unknown function '$x'.)");
}

TEST_F(CNonterminalNodeTest, ReportsMissingOperandsAndRefusedOperations) {
    struct Case {
        const char* text;
        const char* message;
        const char* reason;
        const char* thrower;
    };
    const Case cases[] = {
        {"* 2", "Left operand not defined.", "Parse fail.", "qel::CArithmeticExprNode"},
        {"+5", "Left operand not defined.", "Parse fail.", "qel::CArithmeticExprNode"},
        {"2* -3", "Left operand not defined.", "Parse fail.", "qel::CArithmeticExprNode"},
        {"1 <", "Left operand not defined.", "Parse fail.", "qel::CRelationalExprNode"},
        {"!", "Left operand not defined.", "Parse fail.", "qel::CUnaryExprNode"},
        {"a ?", "Left operand not defined.", "Parse fail.", "qel::CConditionalExprNode"},
        {"&& 1", "Left operand not defined.", "Parse fail.", "qel::CAndExprNode"},
        {"|| 1", "Left operand not defined.", "Parse fail.", "qel::COrExprNode"},
        {"1 &", "Left operand not defined.", "Parse fail.", "qel::CBitwiseExprNode"},
        {"x = 1", "Cannot execute expression assignment.", "Invalid node.",
         "qel::CAssignExprNode"},
        {"$NONE()", "Failed to execute function 'NONE'.", "Function did not return a result.",
         "qel::CFuncExprNode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto e = expectFailure([&] { qel::test::evaluateAll(_evaluator, c.text); },
                                     c.message, c.reason);
        EXPECT_EQ(e.className(), c.thrower);
        EXPECT_EQ(e.module(), "exp_eval");
        EXPECT_NE(e.object(), nullptr);
    }
}

TEST_F(CNonterminalNodeTest, ValueOperationsFailWithTheValueTypesMessages) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"-'a'", "Cannot perform 'unary-negation' (-) on string values."},
        {"true + 1", "Cannot perform 'addition' (+) on boolean values."},
        {"'a' - 'b'", "Cannot perform 'subtraction' (-) on string values."},
        {"true < false", "Cannot perform 'less-than' (<) on boolean values."},
        {"true & 1", "Cannot perform 'bitwise-and' (&) on boolean values."},
        {"~'a'", "Cannot perform 'bitwise-inverse' (~) on string values."},
    };
    for (const auto& c : cases)
        expectFailure([&] { qel::test::evaluateAll(_evaluator, c.text); }, c.message,
                      "Illegal operation.");
}

TEST_F(CNonterminalNodeTest, AssignmentToAnOperatorHasTheEmptyValue) {
    EXPECT_EQ(evaluate(_evaluator, "(1 + 1) = 2"), "unknown:");
}

TEST_F(CNonterminalNodeTest, NodesKeepTheValuesOfTheirLastRun) {
    const auto tree = _evaluator.compile("1 + 2");
    CMultiVariant results;
    _evaluator.execute(results, tree);
    _evaluator.execute(results, tree);
    EXPECT_EQ(results.toString(), "3");
    EXPECT_EQ(tree.get()->find(0).get()->value().string(), "3");
}
