// class_a/exp_eval/CArithmeticExprNode.cpp
#include "class_a/exp_eval/CArithmeticExprNode.h"

#include <cstdint>

namespace qel {

// _combine reads both children's values, so it runs only after _interpretOperands has returned
// true; on false no value is set here.
bool CArithmeticExprNode::interpret() {
    if (!_interpretOperands())
        return false;
    _combine();
    return true;
}

void CArithmeticExprNode::_combine() {
    CNodeBase* left = _left.get();
    CNodeBase* right = _right.get();
    const CVariant& a = left->value();
    switch (_operator.code()) {
    case COperator::Multiply:
        setValue(a * right->value());
        break;
    case COperator::Divide: {
        // Integer division is checked here so that a zero divisor, or the smallest signed
        // value divided by -1, is reported by the evaluator instead of reaching the hardware.
        CVariant b = right->value();
        const int32_t type = a.type().value();
        // Only these three types are read as 64-bit integers and checked; a left value of another
        // type goes straight to the division below.
        if (type == CVariantType::INTEGER || type == CVariantType::UINTEGER ||
            type == CVariantType::TIME) {
            // The checks read the divisor through the accessor of the left type, so b is converted
            // first when its type or subtype differs. b is a copy: the right child keeps its own
            // value.
            if (b.type().value() != type || b.subtype() != a.subtype())
                b.convertTo(a.type(), a.subtype());
            const bool isUnsigned = type == CVariantType::UINTEGER;
            const int64_t dividend = type == CVariantType::TIME ? a.time().value() : a.integer();
            const int64_t divisor = type == CVariantType::TIME ? b.time().value() : b.integer();
            if (isUnsigned ? b.uinteger() == 0 : divisor == 0)
                _fail(QEL_SITE, "CArithmeticExprNode::interpret",
                      "Cannot process arithemetic sub-expression.", "Division by zero.");
            // INT64_MIN / -1 would be 2^63, one above INT64_MAX. Unsigned values skip this test
            // because the same bits there mean 2^63 and 2^64 - 1, whose quotient 0 fits.
            if (!isUnsigned && dividend == INT64_MIN && divisor == -1)
                _fail(QEL_SITE, "CArithmeticExprNode::interpret",
                      "Cannot process arithemetic sub-expression.", "Integer overflow.");
        }
        setValue(a / b);
        break;
    }
    case COperator::Add:
        setValue(a + right->value());
        break;
    case COperator::Subtract:
        setValue(a - right->value());
        break;
    default:
        _fail(QEL_SITE, "CArithmeticExprNode::interpret",
              "Cannot process arithemetic sub-expression.", "Invalid opcode.");
    }
}

} // namespace qel
