// class_a/exp_eval/CNodeBaseFactory.h
#pragma once
#include "class_a/exp_eval/CParseStack.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"

#include <array>

namespace qel {

class CToken;

class CExpEval;
class CMultiVariant;
class CNodeBase;

/// The stack machine that turns a postfix token sequence into parse trees: operands become
/// term nodes, operators pop their operands; what is left on the stack are the roots. It never
/// deletes a node.
class CNodeBaseFactory {
public:
    /// Makes and pushes the node of a token; may return null (code 0).
    using Creator = CNodeBase* (*)(CNodeBaseFactory& factory, const CToken& token);

    explicit CNodeBaseFactory(CExpEval* evaluator);
    CNodeBaseFactory(const CNodeBaseFactory&) = delete;
    CNodeBaseFactory& operator=(const CNodeBaseFactory&) = delete;
    /// Forgets the stacked nodes without deleting them.
    virtual ~CNodeBaseFactory();

    /// Makes the node of one token and pushes it; null for an operator of code 0.
    CNodeBase* create(const CToken& token);
    void push(CNodeBase* node) { _stack.push(node); }
    /// The top node, removed; null on an empty stack.
    CNodeBase* pop();
    CNodeBase* top() const { return _stack.top(); }
    CExpEval* evaluator() const { return _evaluator; }
    /// Clears the list, then appends the value of every stacked node from the top down.
    void results(CMultiVariant& out) const;
    /// Empties the stack without deleting nodes.
    void clear() { _stack.clear(); }
    const CParseStack& stack() const { return _stack; }

private:
    static constexpr size_t kOperatorEntries = 27;
    static constexpr size_t kTypeEntries = 9;

    CExpEval* _evaluator;
    CParseStack _stack;
    std::array<Creator, kOperatorEntries + kTypeEntries> _creators{};
};

using CNodeBaseFactoryPtr = CGeneralPtr<CNodeBaseFactory, CSTOwnerPolicy, CNoMethodLockPolicy,
                                        CNoObjectLockPolicy>;

} // namespace qel
