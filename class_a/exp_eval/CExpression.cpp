// class_a/exp_eval/CExpression.cpp
#include "class_a/exp_eval/CExpression.h"

#include "class_a/exp_eval/CExpEval.h"
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/qel_text.h"

namespace qel {

namespace {

std::string withoutBlanks(std::string text) {
    qel_text::trimLeft(text, ' ');
    qel_text::trimRight(text, ' ');
    return text;
}

bool enclosedIn(const std::string& text, char c) {
    return text.size() >= 2 && text.front() == c && text.back() == c;
}

} // namespace

CExpression::CExpression(CExpEval* evaluator) : _evaluator(evaluator) {}

CExpression::CExpression(CExpEval* evaluator, const std::string& text) : _evaluator(evaluator) {
    *this = text;
}

CExpression::CExpression(const CExpression& other)
    : _evaluator(other._evaluator), _text(other._text), _tree(other._tree) {}

CExpression::~CExpression() = default;

CExpression& CExpression::operator=(const CExpression& other) {
    CExpression copy(other);
    std::swap(_evaluator, copy._evaluator);
    _text.swap(copy._text);
    _tree = copy._tree;
    return *this;
}

CExpression& CExpression::operator=(const std::string& text) {
    _text = text;
    if (text.empty()) {
        _tree = nullptr;
        return *this;
    }
    std::string handed = text;
    if (isLiteralText(text)) {
        handed = withoutBlanks(text);
        if (!enclosedIn(handed, '"') && !enclosedIn(handed, '\''))
            handed = "'" + handed + "'";
    }
    try {
        if (_evaluator == nullptr)
            _fail(nullptr, "CExpression::operator=", "Cannot parse expression '%1'.", handed);
        _tree = _evaluator->compile(handed);
    } catch (CException& caught) {
        _fail(&caught, "CExpression::operator=", "Cannot parse expression '%1'.", handed);
    }
    return *this;
}

CMultiVariant& CExpression::operator*() {
    _result.clear();
    try {
        if (_evaluator == nullptr)
            _fail(nullptr, "CExpression::operator*", "Cannot execute expression '%1'.", _text);
        _evaluator->execute(_result, _tree);
    } catch (CException& caught) {
        _fail(&caught, "CExpression::operator*", "Cannot execute expression '%1'.", _text);
    }
    return _result;
}

void CExpression::_fail(CException* caught, const char* method, const char* message,
                        const std::string& text) const {
    if (caught != nullptr)
        _report(*caught);
    QEL_THROW_SEV(CException, caught != nullptr ? caught->severity() : CException::Error, method,
                  CMessage(message) << text, CMessage("Expression does not evaluate."));
}

bool CExpression::isEmpty() const {
    return !_tree.isValid() || _tree.get()->count() == 0;
}

std::string CExpression::postfix() const {
    const std::list<CToken>& tokens = _tree->tokens();
    std::string text;
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
        text += it->toString();
    return text;
}

bool CExpression::operator==(const CExpression& other) const {
    return _text == other._text && *(*_tree) == *(*other._tree);
}

bool CExpression::operator!=(const CExpression& other) const {
    return _text != other._text || *(*_tree) != *(*other._tree);
}

bool CExpression::isLiteralText(const std::string& text) {
    const std::string trimmed = withoutBlanks(text);
    return !(trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']');
}

void CExpression::_report(CException& caught) const {
    CMasterController* controller = _evaluator != nullptr ? _evaluator->controller() : nullptr;
    if (controller != nullptr)
        caught.report(controller->exceptionFacade());
}

} // namespace qel
