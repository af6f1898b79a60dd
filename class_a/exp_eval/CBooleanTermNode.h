// class_a/exp_eval/CBooleanTermNode.h
#pragma once
#include "class_a/exp_eval/CTerminalNode.h"

namespace qel {

/// An operand of type boolean.
class CBooleanTermNode : public CTerminalNode {
public:
    explicit CBooleanTermNode(CExpEval* evaluator) : CTerminalNode(evaluator) {}
    bool interpret() override { return true; }
};

} // namespace qel
