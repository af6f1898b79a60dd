// class_a/exp_eval/CFuncExprNode.cpp
#include "class_a/exp_eval/CFuncExprNode.h"

#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CListItemExprNode.h"
#include "class_a/exp_eval/CMultiVariant.h"

namespace qel {

bool CFuncExprNode::interpret() {
    if (!getLeft()->interpret())
        return false;
    if (!getRight()->interpret())
        return false;
    _call();
    return true;
}

void CFuncExprNode::_call() {
    CMultiVariant arguments;
    for (auto* item = dynamic_cast<CListItemExprNode*>(_right.get());
         item != nullptr && !item->isEnd(); item = dynamic_cast<CListItemExprNode*>(item->right()))
        arguments.push_back(item->value());
    const std::string function = _left->value().string();
    CMultiVariant results;
    if (_evaluator == nullptr)
        _fail(QEL_SITE, "CExpEval::callback", "Runtime error.", "Unknown function '%1'.", nullptr,
              &function);
    _evaluator->callback(results, function, arguments);
    if (results.empty())
        _fail(QEL_SITE, "CFuncExprNode::interpret", "Failed to execute function '%1'.",
              "Function did not return a result.", &function);
    setValue(results.back());
}

} // namespace qel
