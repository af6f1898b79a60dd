// class_a/exp_eval/tests/CSyntaxTreeProxyTest.cpp
#include "class_a/exp_eval/CSyntaxTreeProxy.h"
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/tests/EvalSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>

using namespace qel;

using qel::CExpEval;
using qel::CMultiVariant;
using qel::CSyntaxTreeProxy;
using qel::test::expectFailure;

class CSyntaxTreeProxyTest : public ::testing::Test {
protected:
    CExpEval _evaluator{nullptr};
};

TEST_F(CSyntaxTreeProxyTest, NumbersTheRootsFromTheLastWritten) {
    const auto tree = _evaluator.compile("[1, 2, 3]");
    const CSyntaxTreeProxy& proxy = *tree.get();
    ASSERT_EQ(proxy.count(), 3);
    EXPECT_EQ(proxy.find(0).get()->value().string(), "3");
    EXPECT_EQ(proxy.find(2).get()->value().string(), "1");
    CMultiVariant results;
    _evaluator.execute(results, tree);
    proxy.results(results);
    EXPECT_EQ(results.toString(), "3,2,1");
    for (int index : {3, -1}) {
        const auto e = expectFailure([&] { proxy.find(index); },
                                     "Unable to find parse element with index " +
                                         std::to_string(index) + ".",
                                     "Element does not exist.");
        EXPECT_EQ(e.method(), "CExpEval::_find");
        EXPECT_EQ(e.object(), &proxy);
    }
}

TEST_F(CSyntaxTreeProxyTest, ComparesTokenSequences) {
    const auto a = _evaluator.compile("[1+2]");
    const auto b = _evaluator.compile("[1 + 2]");
    const auto c = _evaluator.compile("[2+1]");
    const auto d = _evaluator.compile("[1+2+3]");
    const auto e = _evaluator.compile("['x'+2]");
    EXPECT_TRUE(*a.get() == *b.get());
    EXPECT_TRUE(*a.get() != *c.get());
    EXPECT_TRUE(*a.get() != *d.get());
    // A value that cannot take the other's type is unequal rather than a failure.
    EXPECT_TRUE(*a.get() != *e.get());
    EXPECT_TRUE(CSyntaxTreeProxy() == CSyntaxTreeProxy());
}

TEST_F(CSyntaxTreeProxyTest, CopiesShareTheNodes) {
    auto first = std::make_unique<CSyntaxTreeProxy>(*_evaluator.compile("[4 * 5]").get());
    CSyntaxTreeProxy copy(*first);
    first.reset();
    CMultiVariant results;
    copy.find(0).get()->interpret();
    copy.results(results);
    EXPECT_EQ(results.toString(), "20");

    CSyntaxTreeProxy assigned;
    assigned = copy;
    EXPECT_EQ(assigned.count(), 1);
    EXPECT_EQ(assigned.find(0).get(), copy.find(0).get());
    assigned = assigned;
    EXPECT_EQ(assigned.count(), 1);
}

namespace {

using qel::COperator;
using qel::CVariant;

// Postfix tokens kept as the parser keeps them, last token first.
class Postfix {
public:
    Postfix& operand() {
        _tokens.push_front(CToken(CVariant(CVariantType(CVariantType::UNKNOWN), "1")));
        return *this;
    }
    Postfix& name() {
        CVariant name(CVariantType(CVariantType::STRING), "COND");
        name.setSubtype(qel::CVariantSubType::FUNCTION_NAME);
        _tokens.push_front(CToken(name));
        return *this;
    }
    Postfix& op(int code) {
        _tokens.push_front(CToken(COperator(code)));
        return *this;
    }
    std::list<CToken>& tokens() { return _tokens; }

private:
    std::list<CToken> _tokens;
};

struct DeepTree {
    const char* name;
    std::function<void(Postfix&, int)> build; // the tokens of a tree about n levels deep
};

const DeepTree kDeepTrees[] = {
    {"run of !",
     [](Postfix& p, int n) {
         p.operand();
         for (int i = 0; i < n; ++i)
             p.op(COperator::Not);
     }},
    {"right-deep sum",
     [](Postfix& p, int n) {
         for (int i = 0; i <= n; ++i)
             p.operand();
         for (int i = 0; i < n; ++i)
             p.op(COperator::Add);
     }},
    {"left-deep sum",
     [](Postfix& p, int n) {
         p.operand();
         for (int i = 0; i < n; ++i)
             p.operand().op(COperator::Add);
     }},
    {"zigzag of sums and negations",
     [](Postfix& p, int n) {
         p.operand();
         for (int i = 0; i < n; i += 2)
             p.operand()
                 .op(i % 4 == 0 ? COperator::Subtract : COperator::Multiply)
                 .op(COperator::Negate);
     }},
    {"chained conditionals",
     [](Postfix& p, int n) {
         for (int i = 0; i < n; i += 2)
             p.operand().operand();
         p.operand();
         for (int i = 0; i < n; i += 2)
             p.op(COperator::Conditional);
     }},
    {"nested calls",
     [](Postfix& p, int n) {
         for (int i = 0; i < n; i += 2)
             p.name();
         p.operand();
         for (int i = 0; i < n; i += 2)
             p.op(COperator::Function);
     }},
    {"long argument list",
     [](Postfix& p, int n) {
         p.name();
         for (int i = 0; i < n; ++i)
             p.operand();
         p.op(COperator::Function);
     }},
};

} // namespace

// Trees deeper than the parser builds, as a factory fed directly makes them: dropping one
// takes little stack whatever its shape.
TEST_F(CSyntaxTreeProxyTest, DroppingADeepTreeDoesNotRecurse) {
    constexpr int kLevels = 5000;
    for (const auto& shape : kDeepTrees) {
        SCOPED_TRACE(shape.name);
        Postfix postfix;
        shape.build(postfix, kLevels);
        auto tree = std::make_unique<CSyntaxTreeProxy>(_evaluator.nodeFactory(postfix.tokens()),
                                                       postfix.tokens());
        ASSERT_EQ(tree->count(), 1);
        qel::test::onStackOf(size_t{64} << 10, [&] { tree.reset(); });
    }
}
