// class_a/exp_eval/CNodeBaseFactory.cpp
#include "class_a/exp_eval/CNodeBaseFactory.h"

#include "class_a/exp_eval/CAndExprNode.h"
#include "class_a/exp_eval/CArithmeticExprNode.h"
#include "class_a/exp_eval/CAssignExprNode.h"
#include "class_a/exp_eval/CBitwiseExprNode.h"
#include "class_a/exp_eval/CBooleanTermNode.h"
#include "class_a/exp_eval/CConditionalArgsNode.h"
#include "class_a/exp_eval/CConditionalExprNode.h"
#include "class_a/exp_eval/CEndpointTermNode.h"
#include "class_a/exp_eval/CFuncExprNode.h"
#include "class_a/exp_eval/CHexStoreTermNode.h"
#include "class_a/exp_eval/CIPAddressTermNode.h"
#include "class_a/exp_eval/CIntegerTermNode.h"
#include "class_a/exp_eval/CListItemExprNode.h"
#include "class_a/exp_eval/CMultiVariant.h"
#include "class_a/exp_eval/COrExprNode.h"
#include "class_a/exp_eval/CRelationalExprNode.h"
#include "class_a/exp_eval/CStringTermNode.h"
#include "class_a/exp_eval/CTimeTermNode.h"
#include "class_a/exp_eval/CToken.h"
#include "class_a/exp_eval/CUIntegerTermNode.h"
#include "class_a/exp_eval/CUnaryExprNode.h"
#include "class_a/exp_eval/CUnknownTermNode.h"

#include <memory>

namespace qel {

namespace {

using NodeOwner = std::unique_ptr<CNodeBase>;

template <class Term>
CNodeBase* makeTerm(CNodeBaseFactory& factory, const CToken& token) {
    auto node = std::make_unique<Term>(factory.evaluator());
    node->setValue(token.value());
    factory.push(node.get());
    return node.release();
}

// The right operand is on top; a missing operand stays null and fails when interpreted.
template <class Node>
CNodeBase* makeBinary(CNodeBaseFactory& factory, const CToken& token) {
    NodeOwner right(factory.pop());
    NodeOwner left(factory.pop());
    auto node = std::make_unique<Node>(left.get(), right.get(), factory.evaluator());
    left.release();
    right.release();
    node->setOperatorCode(token.getOperator());
    factory.push(node.get());
    return node.release();
}

CNodeBase* makeUnary(CNodeBaseFactory& factory, const CToken& token) {
    NodeOwner operand(factory.pop());
    auto node = std::make_unique<CUnaryExprNode>(operand.get(), factory.evaluator());
    operand.release();
    node->setOperatorCode(token.getOperator());
    factory.push(node.get());
    return node.release();
}

bool isFunctionName(const CNodeBase* node) {
    return node->value().subtype().value() == CVariantSubType::FUNCTION_NAME;
}

// The arguments above the function name leave the stack last argument first, so the chain
// holds them in reverse order of writing; an item with the end flag closes it.
CNodeBase* makeFunction(CNodeBaseFactory& factory, const CToken& token) {
    std::unique_ptr<CListItemExprNode> head;
    CListItemExprNode* tail = nullptr;
    auto append = [&](std::unique_ptr<CListItemExprNode> item) {
        CListItemExprNode* raw = item.get();
        if (tail == nullptr)
            head = std::move(item);
        else
            tail->setRight(item.release());
        tail = raw;
    };
    while (factory.top() != nullptr && !isFunctionName(factory.top())) {
        NodeOwner argument(factory.pop());
        auto item = std::make_unique<CListItemExprNode>(argument.get(), factory.evaluator());
        argument.release();
        append(std::move(item));
    }
    auto end = std::make_unique<CListItemExprNode>(nullptr, factory.evaluator());
    end->setEnd(1);
    append(std::move(end));
    NodeOwner name(factory.pop());
    auto node = std::make_unique<CFuncExprNode>(name.get(), head.get(), factory.evaluator());
    name.release();
    head.release();
    node->setOperatorCode(token.getOperator());
    factory.push(node.get());
    return node.release();
}

CNodeBase* makeConditional(CNodeBaseFactory& factory, const CToken& token) {
    NodeOwner whenFalse(factory.pop());
    NodeOwner whenTrue(factory.pop());
    auto branches = std::make_unique<CConditionalArgsNode>(whenTrue.get(), whenFalse.get(),
                                                           factory.evaluator());
    whenTrue.release();
    whenFalse.release();
    branches->setOperatorCode(COperator(COperator::Conditional));
    NodeOwner condition(factory.pop());
    auto node = std::make_unique<CConditionalExprNode>(condition.get(), branches.get(),
                                                       factory.evaluator());
    condition.release();
    branches.release();
    node->setOperatorCode(token.getOperator());
    factory.push(node.get());
    return node.release();
}

CNodeBase* makeNothing(CNodeBaseFactory&, const CToken&) {
    return nullptr;
}

} // namespace

CNodeBaseFactory::CNodeBaseFactory(CExpEval* evaluator) : _evaluator(evaluator) {
    _creators.fill(nullptr);
    _creators[COperator::Unknown] = makeNothing;
    _creators[COperator::Function] = makeFunction;
    _creators[COperator::ExtraFunction] = makeFunction;
    _creators[COperator::Not] = makeUnary;
    _creators[COperator::Negate] = makeUnary;
    _creators[COperator::Invert] = makeUnary;
    for (int code = COperator::Multiply; code <= COperator::Subtract; ++code)
        _creators[code] = makeBinary<CArithmeticExprNode>;
    for (int code = COperator::Less; code <= COperator::NotEqual; ++code)
        _creators[code] = makeBinary<CRelationalExprNode>;
    for (int code = COperator::BitAnd; code <= COperator::BitOr; ++code)
        _creators[code] = makeBinary<CBitwiseExprNode>;
    _creators[COperator::And] = makeBinary<CAndExprNode>;
    _creators[COperator::Or] = makeBinary<COrExprNode>;
    _creators[COperator::Conditional] = makeConditional;
    _creators[COperator::Assign] = makeBinary<CAssignExprNode>;

    Creator* types = _creators.data() + kOperatorEntries;
    types[CVariantType::UNKNOWN] = makeTerm<CUnknownTermNode>;
    types[CVariantType::IPADDRESS] = makeTerm<CIPAddressTermNode>;
    types[CVariantType::BOOLEAN] = makeTerm<CBooleanTermNode>;
    types[CVariantType::TIME] = makeTerm<CTimeTermNode>;
    types[CVariantType::STRING] = makeTerm<CStringTermNode>;
    types[CVariantType::HEXSTORE] = makeTerm<CHexStoreTermNode>;
    types[CVariantType::INTEGER] = makeTerm<CIntegerTermNode>;
    types[CVariantType::ENDPOINT] = makeTerm<CEndpointTermNode>;
    types[CVariantType::UINTEGER] = makeTerm<CUIntegerTermNode>;
}

CNodeBaseFactory::~CNodeBaseFactory() {
    _stack.clear();
    _evaluator = nullptr;
}

CNodeBase* CNodeBaseFactory::create(const CToken& token) {
    if (token.isOperator()) {
        const COperator& op = token.getOperator();
        const Creator creator = _creators[static_cast<size_t>(op.code())];
        // The published error catalogue gives this method text.
        if (creator == nullptr)
            QEL_THROW_STATIC(CException, "CVariantConversion::_evaluateType",
                             CMessage("Cannot evaluate operator type '%1'.") << op.toString(),
                             CMessage("No conversion for this type."));
        return creator(*this, token);
    }
    const CVariantType type = token.value().type();
    const Creator creator = _creators[kOperatorEntries + static_cast<size_t>(type.value())];
    // The published error catalogue gives this method text.
    if (creator == nullptr)
        QEL_THROW_STATIC(CException, "CVariantConversion::_evaluateType",
                         CMessage("Cannot evaluate operand type '%1'.") << type.string(),
                         CMessage("No conversion for this type."));
    return creator(*this, token);
}

CNodeBase* CNodeBaseFactory::pop() {
    CNodeBase* node = _stack.top();
    _stack.pop();
    return node;
}

void CNodeBaseFactory::results(CMultiVariant& out) const {
    out.clear();
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it)
        out.push_back((*it)->value());
}

} // namespace qel
