// class_a/exp_eval/CConditionalExprNode.h
#pragma once
#include "class_a/exp_eval/CExpressionNode.h"

namespace qel {

/// "?": the condition (left) chooses one branch of the branches node (right).
class CConditionalExprNode : public CExpressionNode {
public:
    CConditionalExprNode(CNodeBase* left, CNodeBase* right, CExpEval* evaluator)
        : CExpressionNode(left, right, evaluator) {}
    bool interpret() override;
};

} // namespace qel
