// class_a/exp_eval/CArithmeticExprNode.h
#pragma once
#include "class_a/exp_eval/CExpressionNode.h"

namespace qel {

/// "*", "/", "+" and "-" applied to the left value with the right value.
class CArithmeticExprNode : public CExpressionNode {
public:
    CArithmeticExprNode(CNodeBase* left, CNodeBase* right, CExpEval* evaluator)
        : CExpressionNode(left, right, evaluator) {}
    bool interpret() override;

private:
    /// The value from the operands' values; apart from interpret so that its frame, which a
    /// deep tree stacks, stays small.
    [[gnu::noinline]] void _combine();
};

} // namespace qel
