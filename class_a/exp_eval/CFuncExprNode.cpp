// class_a/exp_eval/CFuncExprNode.cpp
#include "class_a/exp_eval/CFuncExprNode.h"

#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CListItemExprNode.h"
#include "class_a/exp_eval/CMultiVariant.h"

namespace qel {

bool CFuncExprNode::interpret() {
    CNodeBase* name = getLeft();
    if (!name->interpret())
        return false;
    CNodeBase* first = getRight();
    const bool flag = first->interpret();
    if (!flag)
        return false;
    CMultiVariant arguments;
    for (auto* item = dynamic_cast<CListItemExprNode*>(first); item != nullptr && !item->isEnd();
         item = dynamic_cast<CListItemExprNode*>(item->right()))
        arguments.push_back(item->value());
    const std::string function = name->value().string();
    CMultiVariant results;
    if (_evaluator == nullptr)
        _fail(QEL_SITE, "CExpEval::callback", CMessage("Runtime error."),
              CMessage("Unknown function '%1'.") << function);
    _evaluator->callback(results, function, arguments);
    if (results.empty())
        _fail(QEL_SITE, "CFuncExprNode::interpret",
              CMessage("Failed to execute function '%1'.") << function,
              CMessage("Function did not return a result."));
    setValue(results.back());
    return flag;
}

} // namespace qel
