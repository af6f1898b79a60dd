// class_a/exp_eval/CToken.cpp
#include "class_a/exp_eval/CToken.h"

#include "class_a/standard/CException.h"

namespace qel {

bool CToken::operator==(const CToken& other) const {
    if (isOperator() != other.isOperator())
        return false;
    if (isOperator())
        return _operator == other._operator;
    // A value that cannot take this token's type is not equal to it.
    try {
        return _value == other._value;
    } catch (const qel::CException&) {
        return false;
    }
}

bool CToken::operator!=(const CToken& other) const {
    return !(*this == other);
}

std::string CToken::toString() const {
    return isOperator() ? _operator.toString() : _value.string();
}

} // namespace qel
