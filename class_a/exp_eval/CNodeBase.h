// class_a/exp_eval/CNodeBase.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CVariant.h"

#include <string>

namespace qel {

class CExpEval;

/// A node of a parse tree: keeps the value of its last interpretation.
class CNodeBase {
public:
    explicit CNodeBase(CExpEval* evaluator = nullptr) : _evaluator(evaluator) {}
    CNodeBase(const CNodeBase&) = delete;
    CNodeBase& operator=(const CNodeBase&) = delete;

    /// Computes the value; false when a child it needed produced none. Failures are thrown.
    virtual bool interpret() = 0;
    virtual ~CNodeBase() = default;

    CVariant& value() { return _value; }
    const CVariant& value() const { return _value; }
    void setValue(const CVariant& value);
    CExpEval* evaluator() const { return _evaluator; }
    /// The run-time class name.
    std::string className() const;

protected:
    /// Throws with this node's run-time class as thrower and the node as object.
    [[noreturn]] void _fail(const CThrowSite& site, const char* method, const CMessage& message,
                            const CMessage& reason) const;
    /// The same from the texts, built in this call's own frame: the frames of interpret, which
    /// a deep tree stacks, then hold no message objects. An argument given fills the %1 of its
    /// text.
    [[noreturn]] void _fail(const CThrowSite& site, const char* method, const char* message,
                            const char* reason, const std::string* messageArgument = nullptr,
                            const std::string* reasonArgument = nullptr) const;
    /// setValue of a boolean, out of the caller's frame.
    void _setBoolean(bool value);

    CVariant _value;
    CExpEval* _evaluator = nullptr;
};

} // namespace qel
