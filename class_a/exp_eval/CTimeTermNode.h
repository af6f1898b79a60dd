// class_a/exp_eval/CTimeTermNode.h
#pragma once
#include "class_a/exp_eval/CTerminalNode.h"

namespace qel {

/// An operand of type time.
class CTimeTermNode : public CTerminalNode {
public:
    explicit CTimeTermNode(CExpEval* evaluator) : CTerminalNode(evaluator) {}
    bool interpret() override { return true; }
};

} // namespace qel
