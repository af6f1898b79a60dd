// class_a/exp_eval/COrExprNode.cpp
#include "class_a/exp_eval/COrExprNode.h"

namespace qel {

// No value object lives in this frame, which a deep tree stacks.
bool COrExprNode::interpret() {
    CNodeBase* left = getLeft();
    bool flag = left->interpret();
    bool result = false;
    if (flag && left->value().isKnown()) {
        if (left->value().boolean()) {
            result = true;
        } else {
            CNodeBase* right = getRight();
            flag = right->interpret();
            result = right->value().isKnown() && right->value().boolean();
        }
    }
    _setBoolean(result);
    return flag;
}

} // namespace qel
