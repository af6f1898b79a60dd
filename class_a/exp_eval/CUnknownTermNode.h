// class_a/exp_eval/CUnknownTermNode.h
#pragma once
#include "class_a/exp_eval/CTerminalNode.h"

namespace qel {

/// An operand of type unknown.
class CUnknownTermNode : public CTerminalNode {
public:
    explicit CUnknownTermNode(CExpEval* evaluator) : CTerminalNode(evaluator) {}
    bool interpret() override { return true; }
};

} // namespace qel
