// class_a/exp_eval/tests/CMultiVariantTest.cpp
#include "class_a/exp_eval/CMultiVariant.h"

#include <gtest/gtest.h>

using namespace qel;

using qel::CMultiVariant;
using qel::CVariant;

TEST(CMultiVariant, JoinsTheTextsWithCommas) {
    CMultiVariant list;
    EXPECT_EQ(list.toString(), "");
    // Removing from an empty list is allowed and does nothing, unlike pop_back on a standard
    // container.
    list.pop_back(); // nothing to remove
    EXPECT_TRUE(list.empty());
    list.push_back(CVariant(uint64_t{3}));
    list.push_back(CVariant(CVariantType(CVariantType::STRING), "a b"));
    list.push_back(CVariant(true));
    EXPECT_EQ(list.toString(), "3,a b,true");
    EXPECT_EQ(list.back().string(), "true");
    list.pop_back();
    EXPECT_EQ(list.toString(), "3,a b");
}

TEST(CMultiVariant, AppendsCopiesInOrderAlsoOfItself) {
    CMultiVariant a, b;
    a.push_back(CVariant(uint64_t{1}));
    b.push_back(CVariant(uint64_t{2}));
    b.push_back(CVariant(uint64_t{3}));
    a.append(b);
    EXPECT_EQ(a.toString(), "1,2,3");
    // Appending a list to itself must stop after the elements it had at the start: three become
    // six, although the list being read grows meanwhile.
    a.append(a);
    EXPECT_EQ(a.toString(), "1,2,3,1,2,3");
    EXPECT_EQ(b.toString(), "2,3");
}
