// class_a/exp_eval/CBitwiseExprNode.cpp
#include "class_a/exp_eval/CBitwiseExprNode.h"

namespace qel {

bool CBitwiseExprNode::interpret() {
    CNodeBase* left = getLeft();
    if (!left->interpret())
        return false;
    CNodeBase* right = getRight();
    if (!right->interpret())
        return false;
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
    default:
        _fail(QEL_SITE, "CBitwiseExprNode::interpret",
              CMessage("Cannot process bitwise sub-expression."), CMessage("Invalid opcode."));
    }
    return true;
}

} // namespace qel
