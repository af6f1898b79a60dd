// class_a/exp_eval/CAssignExprNode.h
#pragma once
#include "class_a/exp_eval/CExpressionNode.h"

namespace qel {

/// "=": both sides are interpreted, nothing is stored; the left side must be an operator.
class CAssignExprNode : public CExpressionNode {
public:
    CAssignExprNode(CNodeBase* left, CNodeBase* right, CExpEval* evaluator)
        : CExpressionNode(left, right, evaluator) {}
    bool interpret() override;

private:
    /// The value from the operands' values; apart from interpret so that its frame, which a
    /// deep tree stacks, stays small.
    [[gnu::noinline]] void _combine();
};

} // namespace qel
