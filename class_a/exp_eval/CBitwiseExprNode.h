// class_a/exp_eval/CBitwiseExprNode.h
#pragma once
#include "class_a/exp_eval/CExpressionNode.h"

namespace qel {

/// "&", "^" and "|" applied to the left value with the right value.
class CBitwiseExprNode : public CExpressionNode {
public:
    CBitwiseExprNode(CNodeBase* left, CNodeBase* right, CExpEval* evaluator)
        : CExpressionNode(left, right, evaluator) {}
    bool interpret() override;

private:
    /// The value from the operands' values; apart from interpret so that its frame, which a
    /// deep tree stacks, stays small.
    [[gnu::noinline]] void _combine();
};

} // namespace qel
