// class_a/exp_eval/CUnaryExprNode.h
#pragma once
#include "class_a/exp_eval/CExpressionNode.h"

namespace qel {

/// "!", negation or "~" applied to its one operand (the left child).
class CUnaryExprNode : public CExpressionNode {
public:
    CUnaryExprNode(CNodeBase* operand, CExpEval* evaluator) : CExpressionNode(operand, evaluator) {}
    bool interpret() override;

private:
    /// The value from the operands' values; apart from interpret so that its frame, which a
    /// deep tree stacks, stays small.
    [[gnu::noinline]] void _combine();
};

} // namespace qel
