// class_a/exp_eval/CToken.h
#pragma once
#include "class_a/exp_eval/COperator.h"
#include "class_a/standard/CVariant.h"

#include <cstdint>
#include <string>

namespace qel {

/// The unit the parser produces and the node factory consumes: an operator or an operand value.
class CToken {
public:
    enum Kind : int32_t { EMPTY = 0, OPERATOR = 1, OPERAND = 2 };

    CToken() = default;
    CToken(const CToken& other) = default;
    explicit CToken(const qel::CVariant& value) : _kind(OPERAND), _value(value) {}
    explicit CToken(const qel::COperator& op) : _kind(OPERATOR), _operator(op) {}
    virtual ~CToken() = default;
    CToken& operator=(const CToken& other) = default;

    int32_t kind() const { return _kind; }
    bool isOperator() const { return _kind == OPERATOR; }
    qel::CVariant& value() { return _value; }
    const qel::CVariant& value() const { return _value; }
    qel::COperator& getOperator() { return _operator; }
    const qel::COperator& getOperator() const { return _operator; }

    /// Operators by code; values by the value type's equality, which converts a copy of the
    /// other token's value to this token's type first (a value that does not convert is
    /// unequal). Empty and operand tokens are not told apart.
    bool operator==(const CToken& other) const;
    bool operator!=(const CToken& other) const;

    /// The operator's written text or the value's text.
    std::string toString() const;

private:
    int32_t _kind = EMPTY;
    qel::CVariant _value;
    qel::COperator _operator;
};

} // namespace qel
