// class_a/exp_eval/CListItemExprNode.h
#pragma once
#include "class_a/exp_eval/CExpressionNode.h"

#include <cstdint>

namespace qel {

/// One item of a function's argument list: the argument (left) and the next item (right); the
/// item that ends the list has no children and its end flag set.
class CListItemExprNode : public CExpressionNode {
public:
    CListItemExprNode(CNodeBase* operand, CExpEval* evaluator) : CExpressionNode(operand, evaluator) {}
    bool interpret() override;

    bool isEnd() const { return _end != 0; }
    void setEnd(uint8_t flag) { _end = flag; }

private:
    uint8_t _end = 0;
};

} // namespace qel
