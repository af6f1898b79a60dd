// class_a/exp_eval/CListItemExprNode.cpp
#include "class_a/exp_eval/CListItemExprNode.h"

namespace qel {

bool CListItemExprNode::interpret() {
    if (isEnd())
        return true;
    // The list starts with the last argument: the rest goes first, so that the arguments are
    // evaluated in the order of the text.
    if (_right != nullptr)
        _right->interpret();
    CNodeBase* argument = getLeft();
    if (!argument->interpret())
        return false;
    setValue(argument->value());
    return true;
}

} // namespace qel
