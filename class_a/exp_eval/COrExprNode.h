// class_a/exp_eval/COrExprNode.h
#pragma once
#include "class_a/exp_eval/CExpressionNode.h"

namespace qel {

/// "||": the right child is interpreted only when the left value is false.
class COrExprNode : public CExpressionNode {
public:
    COrExprNode(CNodeBase* left, CNodeBase* right, CExpEval* evaluator)
        : CExpressionNode(left, right, evaluator) {}
    bool interpret() override;
};

} // namespace qel
