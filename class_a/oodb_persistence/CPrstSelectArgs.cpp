// class_a/oodb_persistence/CPrstSelectArgs.cpp
#include "class_a/oodb_persistence/CPrstSelectArgs.h"

namespace qel {

CPrstSelectArgs::~CPrstSelectArgs() = default;

} // namespace qel
