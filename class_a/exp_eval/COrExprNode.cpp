// class_a/exp_eval/COrExprNode.cpp
#include "class_a/exp_eval/COrExprNode.h"

namespace qel {

bool COrExprNode::interpret() {
    CVariant result(false);
    CNodeBase* left = getLeft();
    bool flag = left->interpret();
    if (flag && left->value().isKnown()) {
        if (left->value().boolean()) {
            result = CVariant(true);
        } else {
            CNodeBase* right = getRight();
            flag = right->interpret();
            if (right->value().isKnown())
                result = CVariant(right->value().boolean());
        }
    }
    setValue(result);
    return flag;
}

} // namespace qel
