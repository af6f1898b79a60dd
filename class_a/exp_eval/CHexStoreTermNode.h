// class_a/exp_eval/CHexStoreTermNode.h
#pragma once
#include "class_a/exp_eval/CTerminalNode.h"

namespace qel {

/// An operand of type byte sequence.
class CHexStoreTermNode : public CTerminalNode {
public:
    explicit CHexStoreTermNode(CExpEval* evaluator) : CTerminalNode(evaluator) {}
    bool interpret() override { return true; }
};

} // namespace qel
