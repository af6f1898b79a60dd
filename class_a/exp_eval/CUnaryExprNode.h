// class_a/exp_eval/CUnaryExprNode.h
#pragma once
#include "class_a/exp_eval/CExpressionNode.h"

namespace qel {

/// "!", negation or "~" applied to its one operand (the left child).
class CUnaryExprNode : public CExpressionNode {
public:
    CUnaryExprNode(CNodeBase* operand, CExpEval* evaluator) : CExpressionNode(operand, evaluator) {}
    bool interpret() override;
};

} // namespace qel
