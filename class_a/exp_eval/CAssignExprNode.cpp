// class_a/exp_eval/CAssignExprNode.cpp
#include "class_a/exp_eval/CAssignExprNode.h"

namespace qel {

bool CAssignExprNode::interpret() {
    CNodeBase* left = getLeft();
    if (!left->interpret())
        return false;
    CNodeBase* right = getRight();
    if (!right->interpret())
        return false;
    if (dynamic_cast<CNonterminalNode*>(left) == nullptr)
        _fail(QEL_SITE, "CAssignExprNode::interpret",
              CMessage("Cannot execute expression assignment."), CMessage("Invalid node."));
    // There is no store of named values: an assignment has the empty value.
    setValue(CVariant());
    return true;
}

} // namespace qel
