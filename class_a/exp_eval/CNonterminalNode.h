// class_a/exp_eval/CNonterminalNode.h
#pragma once
#include "class_a/exp_eval/CNodeBase.h"
#include "class_a/exp_eval/COperator.h"

#include <memory>
#include <utility>

namespace qel {

/// Base of the nodes with operands; owns both children (null when the text lacked them).
class CNonterminalNode : public CNodeBase {
public:
    CNonterminalNode() = default;
    /// Takes ownership of both children.
    CNonterminalNode(CNodeBase* left, CNodeBase* right, CExpEval* evaluator)
        : CNodeBase(evaluator), _left(left), _right(right) {}
    CNonterminalNode(CNodeBase* left, CExpEval* evaluator) : CNodeBase(evaluator), _left(left) {}
    /// Deletes the subtrees node by node, without recursion, however deep they are.
    ~CNonterminalNode() override;
    bool interpret() override = 0;

    /// A null child throws "Left operand not defined." ("Right ...").
    CNodeBase* getLeft() const;
    CNodeBase* getRight() const;
    CNodeBase* left() const { return _left.get(); }
    CNodeBase* right() const { return _right.get(); }
    /// Takes ownership of the node; the child held before is deleted.
    void setLeft(CNodeBase* node) {
        _destroy(std::exchange(_left, std::unique_ptr<CNodeBase>(node)));
    }
    void setRight(CNodeBase* node) {
        _destroy(std::exchange(_right, std::unique_ptr<CNodeBase>(node)));
    }
    const COperator& operatorCode() const { return _operator; }
    void setOperatorCode(const COperator& op) { _operator = op; }

protected:
    /// Interprets the left operand, then the right one; false at the first that fails.
    bool _interpretOperands() { return getLeft()->interpret() && getRight()->interpret(); }

    /// Deletes the tree without recursion.
    static void _destroy(std::unique_ptr<CNodeBase> tree) noexcept;

    std::unique_ptr<CNodeBase> _left;
    std::unique_ptr<CNodeBase> _right;
    COperator _operator;
};

} // namespace qel
