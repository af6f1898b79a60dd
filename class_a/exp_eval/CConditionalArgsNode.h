// class_a/exp_eval/CConditionalArgsNode.h
#pragma once
#include "class_a/exp_eval/CExpressionNode.h"

namespace qel {

/// The two branches of a conditional; only the conditional above interprets them.
class CConditionalArgsNode : public CExpressionNode {
public:
    /// The value when true (left) and the value when false (right).
    CConditionalArgsNode(CNodeBase* left, CNodeBase* right, CExpEval* evaluator)
        : CExpressionNode(left, right, evaluator) {}
    bool interpret() override { return true; }
};

} // namespace qel
