// class_a/exp_eval/CParseStack.h
#pragma once
#include <deque>

namespace qel {

class CNodeBase;

/// The node factory's stack; the top is the back. It never owns the nodes it holds.
class CParseStack : public std::deque<CNodeBase*> {
public:
    void push(CNodeBase* node) { push_back(node); }
    /// The top node; null on an empty stack.
    CNodeBase* top() const { return empty() ? nullptr : back(); }
    /// Nothing on an empty stack.
    void pop() {
        if (!empty())
            pop_back();
    }
};

} // namespace qel
