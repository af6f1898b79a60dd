// class_a/exp_eval/CFuncExprNode.h
#pragma once
#include "class_a/exp_eval/CExpressionNode.h"

namespace qel {

/// A function call: the name (left) and the first item of the argument list (right).
class CFuncExprNode : public CExpressionNode {
public:
    CFuncExprNode(CNodeBase* left, CNodeBase* right, CExpEval* evaluator)
        : CExpressionNode(left, right, evaluator) {
        _value = CVariant(false);
    }
    bool interpret() override;

private:
    /// Calls the function with the interpreted arguments; apart from interpret so that the
    /// frames a deep tree stacks stay small.
    [[gnu::noinline]] void _call();
};

} // namespace qel
