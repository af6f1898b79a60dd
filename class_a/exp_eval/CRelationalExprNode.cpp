// class_a/exp_eval/CRelationalExprNode.cpp
#include "class_a/exp_eval/CRelationalExprNode.h"

namespace qel {

bool CRelationalExprNode::interpret() {
    CNodeBase* left = getLeft();
    if (!left->interpret())
        return false;
    CNodeBase* right = getRight();
    if (!right->interpret())
        return false;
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
        _fail(QEL_SITE, "CRelationalExprNode::interpret",
              CMessage("Cannot process relational sub-expression."), CMessage("Invalid opcode."));
    }
    setValue(CVariant(result));
    return true;
}

} // namespace qel
