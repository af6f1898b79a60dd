// class_a/oodb_persistence/CPrstSTRegistrationPolicy.cpp
#include "class_a/oodb_persistence/CPrstSTRegistrationPolicy.h"

namespace qel {

CPrstSTRegistrationPolicy::~CPrstSTRegistrationPolicy() = default;

} // namespace qel
