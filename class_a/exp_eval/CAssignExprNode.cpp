// class_a/exp_eval/CAssignExprNode.cpp
#include "class_a/exp_eval/CAssignExprNode.h"

namespace qel {

bool CAssignExprNode::interpret() {
    if (!_interpretOperands())
        return false;
    _combine();
    return true;
}

void CAssignExprNode::_combine() {
    if (dynamic_cast<CNonterminalNode*>(_left.get()) == nullptr)
        _fail(QEL_SITE, "CAssignExprNode::interpret", "Cannot execute expression assignment.",
              "Invalid node.");
    // There is no store of named values: an assignment has the empty value.
    setValue(CVariant());
}

} // namespace qel
