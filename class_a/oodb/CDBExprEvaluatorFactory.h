// class_a/oodb/CDBExprEvaluatorFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"

#include <cstdint>

namespace qel {

// Carries two integers, both 0 until set, to an engine's evaluator factory. create() takes no
// arguments, so a caller sets the values first, and a derived create() can read them only through
// the public getters.
class CDBExpressionEvaluator;

/// Makes an engine's expression evaluators (product 10) from two values.
class CDBExprEvaluatorFactory : public CDBProductFactory {
public:
    using Product = CDBExpressionEvaluator;

    CDBExprEvaluatorFactory() = default;
    ~CDBExprEvaluatorFactory() override;

    virtual CDBExpressionEvaluator* create() = 0;

    intptr_t firstValue() const { return _firstValue; }
    void setFirstValue(intptr_t value) { _firstValue = value; }
    intptr_t secondValue() const { return _secondValue; }
    void setSecondValue(intptr_t value) { _secondValue = value; }

private:
    intptr_t _firstValue = 0;
    intptr_t _secondValue = 0;
};

} // namespace qel
