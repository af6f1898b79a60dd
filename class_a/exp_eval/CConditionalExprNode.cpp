// class_a/exp_eval/CConditionalExprNode.cpp
#include "class_a/exp_eval/CConditionalExprNode.h"

#include "class_a/exp_eval/CConditionalArgsNode.h"

namespace qel {

bool CConditionalExprNode::interpret() {
    CNodeBase* condition = getLeft();
    if (!condition->interpret())
        return false;
    const bool chosen = condition->value().boolean();
    // The branches node itself is not interpreted. This method reaches through it to one child, so
    // the other branch never runs and its function calls have no effect.
    auto* branches = dynamic_cast<CConditionalArgsNode*>(getRight());
    if (branches == nullptr)
        _fail(QEL_SITE, "CNonterminalNode::getRight", "Right operand not defined.", "Parse fail.");
    if (chosen) {
        CNodeBase* branch = branches->getLeft();
        const bool flag = branch->interpret();
        // When the branch returns false, this node's value is left untouched.
        if (flag)
            setValue(branch->value());
        return flag;
    }
    CNodeBase* branch = branches->getRight();
    if (branch->interpret())
        setValue(branch->value());
    return true;
}

} // namespace qel
