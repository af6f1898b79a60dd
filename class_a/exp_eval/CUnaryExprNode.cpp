// class_a/exp_eval/CUnaryExprNode.cpp
#include "class_a/exp_eval/CUnaryExprNode.h"

namespace qel {

bool CUnaryExprNode::interpret() {
    CNodeBase* operand = getLeft();
    if (!operand->interpret())
        return false;
    CVariant copy = operand->value();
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
    default:
        _fail(QEL_SITE, "CUnaryExprNode::interpret", CMessage("Cannot process unary sub-expression."),
              CMessage("Invalid opcode."));
    }
    return true;
}

} // namespace qel
