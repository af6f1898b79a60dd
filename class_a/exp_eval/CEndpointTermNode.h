// class_a/exp_eval/CEndpointTermNode.h
#pragma once
#include "class_a/exp_eval/CTerminalNode.h"

namespace qel {

/// An operand of type ip endpoint.
class CEndpointTermNode : public CTerminalNode {
public:
    explicit CEndpointTermNode(CExpEval* evaluator) : CTerminalNode(evaluator) {}
    bool interpret() override { return true; }
};

} // namespace qel
