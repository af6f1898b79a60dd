// class_a/exp_eval/CBitwiseExprNode.cpp
#include "class_a/exp_eval/CBitwiseExprNode.h"

namespace qel {

// A false from _interpretOperands ends the call before _combine, so no value is set from children
// that were not both interpreted.
bool CBitwiseExprNode::interpret() {
    if (!_interpretOperands())
        return false;
    _combine();
    return true;
}

void CBitwiseExprNode::_combine() {
    CNodeBase* left = _left.get();
    CNodeBase* right = _right.get();
    const CVariant& a = left->value();
    switch (_operator.code()) {
    case COperator::BitAnd:
        setValue(a & right->value());
        break;
    case COperator::BitXor:
        setValue(a ^ right->value());
        break;
    case COperator::BitOr:
        setValue(a | right->value());
        break;
    // The operator code is not a constructor argument, so a node can carry one outside these
    // three; it is reported here.
    default:
        _fail(QEL_SITE, "CBitwiseExprNode::interpret", "Cannot process bitwise sub-expression.",
              "Invalid opcode.");
    }
}

} // namespace qel
