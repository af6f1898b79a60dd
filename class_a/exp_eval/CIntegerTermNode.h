// class_a/exp_eval/CIntegerTermNode.h
#pragma once
#include "class_a/exp_eval/CTerminalNode.h"

namespace qel {

/// An operand of type signed integer.
class CIntegerTermNode : public CTerminalNode {
public:
    explicit CIntegerTermNode(CExpEval* evaluator) : CTerminalNode(evaluator) {}
    bool interpret() override { return true; }
};

} // namespace qel
