// class_a/oodb/CDBExpressionEvaluator.h
#pragma once

namespace qel {

/// An engine's expression evaluator (product 10 of the abstract factory).
class CDBExpressionEvaluator {
public:
    virtual ~CDBExpressionEvaluator();
};

} // namespace qel
