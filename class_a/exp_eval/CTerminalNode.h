// class_a/exp_eval/CTerminalNode.h
#pragma once
#include "class_a/exp_eval/CNodeBase.h"

namespace qel {

/// Base of the operand nodes: their value is set when the factory makes them.
class CTerminalNode : public CNodeBase {
public:
    explicit CTerminalNode(CExpEval* evaluator) : CNodeBase(evaluator) {}
    bool interpret() override = 0;
};

} // namespace qel
