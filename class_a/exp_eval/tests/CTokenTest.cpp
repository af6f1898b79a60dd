// class_a/exp_eval/tests/CTokenTest.cpp
#include "class_a/exp_eval/CToken.h"

#include <gtest/gtest.h>

using namespace qel;

using qel::COperator;
using qel::CVariant;

namespace {

CToken operand(const std::string& text) {
    return CToken(CVariant(CVariantType(CVariantType::UNKNOWN), text));
}

CToken string(const std::string& text) {
    return CToken(CVariant(CVariantType(CVariantType::STRING), text));
}

} // namespace

TEST(CTokenKinds, OperandsAndOperatorsCarryTheirPayload) {
    const CToken empty;
    EXPECT_EQ(empty.kind(), CToken::EMPTY);
    EXPECT_FALSE(empty.value().isKnown());
    const CToken value = operand("5");
    EXPECT_EQ(value.kind(), CToken::OPERAND);
    EXPECT_EQ(value.getOperator().code(), 0);
    const CToken op(COperator(9));
    EXPECT_TRUE(op.isOperator());
    EXPECT_FALSE(op.value().isKnown());
    EXPECT_EQ(op.toString(), "+");
    EXPECT_EQ(value.toString(), "5");
}

TEST(CTokenEquality, ComparesOperatorsByCodeAndValuesAfterConversion) {
    struct Case {
        CToken a, b;
        bool equal;
        const char* what;
    };
    const Case cases[] = {
        {CToken(COperator(9)), CToken(COperator(9)), true, "same operator"},
        {CToken(COperator(9)), CToken(COperator(10)), false, "other operator"},
        {CToken(COperator(10)), CToken(COperator(5)), false, "subtraction and negation"},
        {CToken(COperator(9)), operand("9"), false, "operator and operand"},
        {operand("5"), string("5"), true, "uinteger 5 and string 5"},
        {string("5"), operand("5"), true, "string 5 and uinteger 5"},
        {operand("5"), string("abc"), false, "string that is no number"},
        {operand("5"), operand("6"), false, "other number"},
        {CToken(), CToken(), true, "two empty tokens"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
    }
}
