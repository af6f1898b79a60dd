// class_a/exp_eval/CRelationalExprNode.cpp
#include "class_a/exp_eval/CRelationalExprNode.h"

namespace qel {

bool CRelationalExprNode::interpret() {
    // A failed operand ends the work here, before setValue, so this node keeps the value it had.
    if (!_interpretOperands())
        return false;
    _combine();
    return true;
}

void CRelationalExprNode::_combine() {
    // The children are used without a null check because _interpretOperands went through getLeft
    // and getRight, which throw on a missing child. Call this only after it has succeeded.
    CNodeBase* left = _left.get();
    CNodeBase* right = _right.get();
    const CVariant& a = left->value();
    const CVariant& b = right->value();
    bool result = false;
    switch (_operator.code()) {
    case COperator::Less:
        result = a < b;
        break;
    case COperator::LessEqual:
        result = a <= b;
        break;
    case COperator::Greater:
        result = a > b;
        break;
    case COperator::GreaterEqual:
        result = a >= b;
        break;
    case COperator::Equal:
        result = a == b;
        break;
    case COperator::NotEqual:
        result = a != b;
        break;
    default:
        // Reached by an operator code outside 11..16; the throw comes before a value is set.
        _fail(QEL_SITE, "CRelationalExprNode::interpret",
              "Cannot process relational sub-expression.", "Invalid opcode.");
    }
    setValue(CVariant(result));
}

} // namespace qel
