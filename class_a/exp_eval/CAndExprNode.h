// class_a/exp_eval/CAndExprNode.h
#pragma once
#include "class_a/exp_eval/CExpressionNode.h"

namespace qel {

/// "&&": the right child is interpreted only when the left value is true.
class CAndExprNode : public CExpressionNode {
public:
    CAndExprNode(CNodeBase* left, CNodeBase* right, CExpEval* evaluator)
        : CExpressionNode(left, right, evaluator) {}
    bool interpret() override;
};

} // namespace qel
