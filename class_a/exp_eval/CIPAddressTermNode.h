// class_a/exp_eval/CIPAddressTermNode.h
#pragma once
#include "class_a/exp_eval/CTerminalNode.h"

namespace qel {

/// An operand of type ip address.
class CIPAddressTermNode : public CTerminalNode {
public:
    explicit CIPAddressTermNode(CExpEval* evaluator) : CTerminalNode(evaluator) {}
    bool interpret() override { return true; }
};

} // namespace qel
