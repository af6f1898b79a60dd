// class_a/oodb/CDBExpressionEvaluator.cpp
#include "class_a/oodb/CDBExpressionEvaluator.h"

namespace qel {

// Defines the virtual destructor through which engine evaluators can be deleted.
CDBExpressionEvaluator::~CDBExpressionEvaluator() = default;

} // namespace qel
