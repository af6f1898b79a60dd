// class_a/exp_eval/CNonterminalNode.cpp
#include "class_a/exp_eval/CNonterminalNode.h"

namespace qel {

CNonterminalNode::~CNonterminalNode() {
    _destroy(std::move(_left));
    _destroy(std::move(_right));
}

// Rotates every left child up to the top until the top has none, then deletes the top and goes
// on with its right child. Each node deleted here has no children left, so its destructor
// does not recurse, and nothing is allocated.
void CNonterminalNode::_destroy(std::unique_ptr<CNodeBase> tree) noexcept {
    while (tree != nullptr) {
        auto* top = dynamic_cast<CNonterminalNode*>(tree.get());
        if (top == nullptr) {
            tree.reset();
            return;
        }
        if (top->_left == nullptr) {
            std::unique_ptr<CNodeBase> right = std::move(top->_right);
            tree = std::move(right);
            continue;
        }
        auto* left = dynamic_cast<CNonterminalNode*>(top->_left.get());
        if (left == nullptr) {
            top->_left.reset();
            continue;
        }
        std::unique_ptr<CNodeBase> newTop = std::move(top->_left);
        top->_left = std::move(left->_right);
        left->_right = std::move(tree);
        tree = std::move(newTop);
    }
}

CNodeBase* CNonterminalNode::getLeft() const {
    if (_left == nullptr)
        _fail(QEL_SITE, "CNonterminalNode::getLeft", "Left operand not defined.", "Parse fail.");
    return _left.get();
}

CNodeBase* CNonterminalNode::getRight() const {
    if (_right == nullptr)
        _fail(QEL_SITE, "CNonterminalNode::getRight", "Right operand not defined.", "Parse fail.");
    return _right.get();
}

} // namespace qel
