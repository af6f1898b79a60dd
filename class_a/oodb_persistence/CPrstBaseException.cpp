// class_a/oodb_persistence/CPrstBaseException.cpp
#include "class_a/oodb_persistence/CPrstBaseException.h"

namespace qel {

CPrstBaseException::~CPrstBaseException() = default;

} // namespace qel
