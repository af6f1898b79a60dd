// class_a/exp_eval/CUnaryExprNode.cpp
#include "class_a/exp_eval/CUnaryExprNode.h"

namespace qel {

bool CUnaryExprNode::interpret() {
    // getLeft throws on a missing operand, so _combine can use _left unchecked.
    if (!getLeft()->interpret())
        return false;
    _combine();
    return true;
}

void CUnaryExprNode::_combine() {
    // Working on a copy leaves the operand's own value as it was.
    CVariant copy = _left->value();
    switch (_operator.code()) {
    case COperator::Not:
        setValue(!copy);
        break;
    case COperator::Negate:
        setValue(-copy);
        break;
    case COperator::Invert:
        setValue(~copy);
        break;
    // Subtract (10) ends here too: a minus sign must arrive as Negate (5).
    default:
        _fail(QEL_SITE, "CUnaryExprNode::interpret", "Cannot process unary sub-expression.",
              "Invalid opcode.");
    }
}

} // namespace qel
