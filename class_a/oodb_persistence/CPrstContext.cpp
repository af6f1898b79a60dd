// class_a/oodb_persistence/CPrstContext.cpp
#include "class_a/oodb_persistence/CPrstContext.h"

namespace qel {

CPrstContext::~CPrstContext() = default;

} // namespace qel
