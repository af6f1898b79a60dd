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
    /// Interprets the arguments of this item and of the items after it, from the last item
    /// back to this one (the order of the text), without recursing along the list; false when
    /// this item's argument gives no value.
    bool interpret() override;

    bool isEnd() const { return _end != 0; }
    void setEnd(uint8_t flag) { _end = flag; }

private:
    /// Interprets the argument and takes its value.
    bool _interpretArgument();

    uint8_t _end = 0;
};

} // namespace qel
