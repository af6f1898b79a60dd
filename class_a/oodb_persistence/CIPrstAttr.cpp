// class_a/oodb_persistence/CIPrstAttr.cpp
#include "class_a/oodb_persistence/CIPrstAttr.h"

namespace qel {

CIPrstAttr::~CIPrstAttr() = default;

} // namespace qel
