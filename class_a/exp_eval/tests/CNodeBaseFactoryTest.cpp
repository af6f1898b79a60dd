// class_a/exp_eval/tests/CNodeBaseFactoryTest.cpp
#include "class_a/exp_eval/CArithmeticExprNode.h"
#include "class_a/exp_eval/CConditionalArgsNode.h"
#include "class_a/exp_eval/CConditionalExprNode.h"
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CFuncExprNode.h"
#include "class_a/exp_eval/CListItemExprNode.h"
#include "class_a/exp_eval/CNodeBaseFactory.h"
#include "class_a/exp_eval/CSyntaxTreeProxy.h"
#include "class_a/exp_eval/CUIntegerTermNode.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel;

using qel::CExpEval;
using qel::CMultiVariant;
using qel::CNodeBase;
using qel::CNodeBaseFactory;
using qel::COperator;
using qel::CVariant;
using qel::test::expectFailure;

class CNodeBaseFactoryTest : public ::testing::Test {
protected:
    // The root of a one-root text.
    CNodeBase* root(const std::string& text) {
        // The tree is kept in a member because the returned raw pointer refers to a node inside
        // it. The next call replaces the tree, so a node from an earlier call must not be used
        // after that.
        _tree = _evaluator.compile(text);
        EXPECT_EQ(_tree.get()->count(), 1) << text;
        return _tree.get()->find(0).get();
    }

    CExpEval _evaluator{nullptr};
    qel::CSyntaxTreeProxyPtr _tree;
};

TEST_F(CNodeBaseFactoryTest, MakesTheTermNodeOfEachValueType) {
    struct Case {
        const char* text;
        const char* node;
    };
    const Case cases[] = {
        {"42", "qel::CUIntegerTermNode"},      {"'-1'", "qel::CIntegerTermNode"},
        {"true", "qel::CBooleanTermNode"},     {"abc", "qel::CStringTermNode"},
        {"10.0.0.1", "qel::CIPAddressTermNode"}, {"'01-02-03'", "qel::CHexStoreTermNode"},
        {"'1.2.3.4:5'", "qel::CEndpointTermNode"},
        {"'Thu Jan 01 00:00:01 1970'", "qel::CTimeTermNode"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(root(c.text)->className(), c.node) << c.text;
    // An unset variant can't be reached through a text, since an empty operand is refused while
    // its type is deduced. The factory is therefore called directly.
    CNodeBaseFactory factory(&_evaluator);
    // create hands over a raw pointer that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<CNodeBase> unknown(factory.create(CToken(CVariant())));
    EXPECT_EQ(unknown->className(), "qel::CUnknownTermNode");
}

TEST_F(CNodeBaseFactoryTest, ChainsFunctionArgumentsLastArgumentFirst) {
    auto* call = dynamic_cast<qel::CFuncExprNode*>(root("$F(a, b)"));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->operatorCode().code(), COperator::Function);
    EXPECT_EQ(call->left()->value().string(), "F");
    std::vector<std::string> chain;
    // Arguments form a chain of list items: the left side holds the argument and the right side
    // the next item. For "$F(a, b)" the walk meets b, then a, then an end item whose left side is
    // null.
    auto* item = dynamic_cast<qel::CListItemExprNode*>(call->right());
    for (; item != nullptr && !item->isEnd();
         item = dynamic_cast<qel::CListItemExprNode*>(item->right()))
        chain.push_back(item->left()->value().string());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->left(), nullptr);
    EXPECT_EQ(chain, (std::vector<std::string>{"b", "a"}));

    // A call without arguments still has a right side, namely the end item alone, so code that
    // walks the chain needn't expect null there.
    call = dynamic_cast<qel::CFuncExprNode*>(root("$F()"));
    ASSERT_NE(call, nullptr);
    item = dynamic_cast<qel::CListItemExprNode*>(call->right());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnd());
}

TEST_F(CNodeBaseFactoryTest, PairsTheBranchesOfAConditional) {
    auto* conditional = dynamic_cast<qel::CConditionalExprNode*>(root("a ? b : c"));
    ASSERT_NE(conditional, nullptr);
    EXPECT_EQ(conditional->left()->value().string(), "a");
    // A node has two sides but a conditional three parts, so the condition sits on the left and a
    // second node on the right pairs both branches. That node carries the conditional's operator
    // code too.
    auto* branches = dynamic_cast<qel::CConditionalArgsNode*>(conditional->right());
    ASSERT_NE(branches, nullptr);
    EXPECT_EQ(branches->operatorCode().code(), COperator::Conditional);
    EXPECT_EQ(branches->left()->value().string(), "b");
    EXPECT_EQ(branches->right()->value().string(), "c");
}

TEST_F(CNodeBaseFactoryTest, LeavesMissingOperandsUnset) {
    // "+" has no unary form, so "+5" is a sum with one operand. The operand taken first fills the
    // right side, which leaves the left side null; code that visits a sum has to allow for that.
    auto* sum = dynamic_cast<qel::CArithmeticExprNode*>(root("+5"));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->left(), nullptr);
    EXPECT_EQ(sum->right()->value().string(), "5");
}

TEST_F(CNodeBaseFactoryTest, RefusesTokensThatNeverBecomeNodes) {
    CNodeBaseFactory factory(&_evaluator);
    // These operator codes have no node type, so create must fail for them instead of returning
    // null.
    for (int code : {3, 24, 25, 26}) {
        const COperator op(code);
        const auto e =
            expectFailure([&] { factory.create(CToken(op)); },
                          "Cannot evaluate operator type '" + op.toString() + "'.",
                          "No conversion for this type.");
        EXPECT_EQ(e.method(), "CVariantConversion::_evaluateType");
        EXPECT_EQ(e.className(), "static");
        EXPECT_EQ(e.module(), "exp_eval");
    }
    // An operator token without an operator is no error: create returns null and puts nothing on
    // the stack. The refused codes above have left nothing there either, as they used the same
    // factory.
    EXPECT_EQ(factory.create(CToken(COperator())), nullptr);
    EXPECT_TRUE(factory.stack().empty());
}

TEST_F(CNodeBaseFactoryTest, PopsNothingFromAnEmptyStackAndCollectsFromTheTop) {
    CNodeBaseFactory factory(&_evaluator);
    // Null is the answer of pop and top for an empty stack, so callers have to check for it.
    EXPECT_EQ(factory.pop(), nullptr);
    EXPECT_EQ(factory.top(), nullptr);
    EXPECT_EQ(factory.evaluator(), &_evaluator);
    // The nodes belong to this vector; the factory's stack merely refers to them. clear must
    // therefore empty the stack without deleting, or the nodes would be deleted twice.
    std::vector<std::unique_ptr<CNodeBase>> owned;
    for (uint64_t i = 1; i <= 3; ++i)
        owned.emplace_back(factory.create(CToken(CVariant(i))));
    // The list starts with a value in it to show that results replaces the content: "true" is gone
    // afterwards and the three nodes are listed from the top of the stack down.
    CMultiVariant out;
    out.push_back(CVariant(true));
    factory.results(out);
    EXPECT_EQ(out.toString(), "3,2,1");
    factory.clear();
    EXPECT_TRUE(factory.stack().empty());
}
