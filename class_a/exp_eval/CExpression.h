// class_a/exp_eval/CExpression.h
#pragma once
#include "class_a/exp_eval/CMultiVariant.h"
#include "class_a/exp_eval/CSyntaxTreeProxy.h"

#include <string>

namespace qel {

class CExpEval;

/// A text that may hold an expression: a text in "[" "]" is an expression, any other text a
/// constant literal. Keeps the text as assigned, its parsed tree (shared by copies) and the
/// values of its last evaluation (never copied). An expression and its copies are used by one
/// thread at a time.
class CExpression {
public:
    /// The evaluator is not owned and must outlive the expression.
    explicit CExpression(CExpEval* evaluator);
    CExpression(CExpEval* evaluator, const std::string& text);
    /// Shares the tree; the result list starts empty.
    CExpression(const CExpression& other);
    virtual ~CExpression();

    /// Takes the other's evaluator, text and tree; keeps its own result list.
    CExpression& operator=(const CExpression& other);
    /// Stores the text and parses it; a failed parse keeps the previous tree.
    CExpression& operator=(const std::string& text);
    /// Evaluates; the reference is valid until the next evaluation.
    virtual CMultiVariant& operator*();

    const std::string& text() const { return _text; }
    explicit operator std::string() const { return _text; }
    CSyntaxTreeProxyPtr syntaxTree() const { return _tree; }
    /// True without a tree or with a tree without roots.
    bool isEmpty() const;
    /// The tokens' texts in postfix order, joined without separators; needs a tree.
    std::string postfix() const;

    /// Equal texts and equal token sequences (the tree is reached only for equal texts).
    bool operator==(const CExpression& other) const;
    bool operator!=(const CExpression& other) const;

    /// False when the text, without blanks at its ends, begins with "[" and ends with "]".
    static bool isLiteralText(const std::string& text);

private:
    void _report(CException& caught) const;
    /// Reports the failure caught (none without an evaluator) and throws the message with the
    /// text and "Expression does not evaluate."; built apart from the callers, whose frames
    /// nested evaluations stack.
    [[noreturn, gnu::noinline, gnu::cold]] void _fail(CException* caught, const char* method,
                                                      const char* message,
                                                      const std::string& text) const;

    CExpEval* _evaluator;
    CMultiVariant _result;
    std::string _text;
    CSyntaxTreeProxyPtr _tree;
};

} // namespace qel
