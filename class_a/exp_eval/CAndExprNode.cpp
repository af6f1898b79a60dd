// class_a/exp_eval/CAndExprNode.cpp
#include "class_a/exp_eval/CAndExprNode.h"

namespace qel {

// No value object lives in this frame, which a deep tree stacks.
bool CAndExprNode::interpret() {
    CNodeBase* left = getLeft();
    bool flag = left->interpret();
    bool result = false;
    if (flag && left->value().isKnown() && left->value().boolean()) {
        CNodeBase* right = getRight();
        flag = right->interpret();
        result = right->value().isKnown() && right->value().boolean();
    }
    _setBoolean(result);
    return flag;
}

} // namespace qel
