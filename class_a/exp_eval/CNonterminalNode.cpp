// class_a/exp_eval/CNonterminalNode.cpp
#include "class_a/exp_eval/CNonterminalNode.h"

namespace qel {

CNodeBase* CNonterminalNode::getLeft() const {
    if (_left == nullptr)
        _fail(QEL_SITE, "CNonterminalNode::getLeft", CMessage("Left operand not defined."),
              CMessage("Parse fail."));
    return _left.get();
}

CNodeBase* CNonterminalNode::getRight() const {
    if (_right == nullptr)
        _fail(QEL_SITE, "CNonterminalNode::getRight", CMessage("Right operand not defined."),
              CMessage("Parse fail."));
    return _right.get();
}

} // namespace qel
