// class_a/exp_eval/CRelationalExprNode.h
#pragma once
#include "class_a/exp_eval/CExpressionNode.h"

namespace qel {

/// A comparison of the left value with the right value; its value is a boolean.
class CRelationalExprNode : public CExpressionNode {
public:
    CRelationalExprNode(CNodeBase* left, CNodeBase* right, CExpEval* evaluator)
        : CExpressionNode(left, right, evaluator) {}
    bool interpret() override;

private:
    /// The value from the operands' values; apart from interpret so that its frame, which a
    /// deep tree stacks, stays small.
    [[gnu::noinline]] void _combine();
};

} // namespace qel
