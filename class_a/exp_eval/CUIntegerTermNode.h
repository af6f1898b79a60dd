// class_a/exp_eval/CUIntegerTermNode.h
#pragma once
#include "class_a/exp_eval/CTerminalNode.h"

namespace qel {

/// An operand of type unsigned integer.
class CUIntegerTermNode : public CTerminalNode {
public:
    explicit CUIntegerTermNode(CExpEval* evaluator) : CTerminalNode(evaluator) {}
    bool interpret() override { return true; }
};

} // namespace qel
