// class_a/oodb/CDBProductFactory.cpp
#include "class_a/oodb/CDBProductFactory.h"

namespace qel {

// Defines the base's virtual destructor out of line, in one translation unit.
CDBProductFactory::~CDBProductFactory() = default;

} // namespace qel
