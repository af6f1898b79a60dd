// class_a/oodb_persistence/CIPrstObjectPrototype.cpp
#include "class_a/oodb_persistence/CIPrstObjectPrototype.h"

namespace qel {

CIPrstObjectPrototype::~CIPrstObjectPrototype() = default;

} // namespace qel
