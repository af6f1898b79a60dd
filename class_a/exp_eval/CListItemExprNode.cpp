// class_a/exp_eval/CListItemExprNode.cpp
#include "class_a/exp_eval/CListItemExprNode.h"

#include <vector>

namespace qel {

bool CListItemExprNode::interpret() {
    if (isEnd())
        return true;
    // The list starts with the last argument: the items after this one go first, so that the
    // arguments are evaluated in the order of the text.
    std::vector<CListItemExprNode*> items;
    CNodeBase* rest = this;
    while (auto* item = dynamic_cast<CListItemExprNode*>(rest)) {
        if (item->isEnd()) {
            rest = nullptr;
            break;
        }
        items.push_back(item);
        rest = item->_right.get();
    }
    if (rest != nullptr)
        rest->interpret();
    bool flag = true;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        flag = (*it)->_interpretArgument();
    return flag;
}

bool CListItemExprNode::_interpretArgument() {
    CNodeBase* argument = getLeft();
    if (!argument->interpret())
        return false;
    setValue(argument->value());
    return true;
}

} // namespace qel
