// class_a/oodb/CDBAbstractFactory.cpp
#include "class_a/oodb/CDBAbstractFactory.h"

namespace qel {

// Defines out of line the virtual destructor through which a context deletes its registry.
CDBAbstractFactory::~CDBAbstractFactory() = default;

} // namespace qel
