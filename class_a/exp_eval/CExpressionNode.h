// class_a/exp_eval/CExpressionNode.h
#pragma once
#include "class_a/exp_eval/CNonterminalNode.h"

namespace qel {

/// Base of the operator nodes.
class CExpressionNode : public CNonterminalNode {
public:
    using CNonterminalNode::CNonterminalNode;
    bool interpret() override = 0;
};

} // namespace qel
