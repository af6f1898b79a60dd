// class_a/exp_eval/CStringTermNode.h
#pragma once
#include "class_a/exp_eval/CTerminalNode.h"

namespace qel {

/// An operand of type string (also a function name).
class CStringTermNode : public CTerminalNode {
public:
    explicit CStringTermNode(CExpEval* evaluator) : CTerminalNode(evaluator) {}
    bool interpret() override { return true; }
};

} // namespace qel
