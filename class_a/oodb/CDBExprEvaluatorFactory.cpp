// class_a/oodb/CDBExprEvaluatorFactory.cpp
#include "class_a/oodb/CDBExprEvaluatorFactory.h"

namespace qel {

// Defines the expression evaluator factory's virtual destructor outside its header.
CDBExprEvaluatorFactory::~CDBExprEvaluatorFactory() = default;

} // namespace qel
