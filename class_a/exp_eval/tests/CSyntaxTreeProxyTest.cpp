// class_a/exp_eval/tests/CSyntaxTreeProxyTest.cpp
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CSyntaxTreeProxy.h"
#include "class_a/standard/tests/ExpectFailure.h"

#include <gtest/gtest.h>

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
