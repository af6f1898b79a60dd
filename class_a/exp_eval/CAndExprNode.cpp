// class_a/exp_eval/CAndExprNode.cpp
#include "class_a/exp_eval/CAndExprNode.h"

namespace qel {

bool CAndExprNode::interpret() {
    CVariant result(false);
    CNodeBase* left = getLeft();
    bool flag = left->interpret();
    if (flag && left->value().isKnown() && left->value().boolean()) {
        CNodeBase* right = getRight();
        flag = right->interpret();
        if (right->value().isKnown())
            result = CVariant(right->value().boolean());
    }
    setValue(result);
    return flag;
}

} // namespace qel
