// class_a/oodb/CDBTableNameFactory.cpp
#include "class_a/oodb/CDBTableNameFactory.h"

namespace qel {

// Defines the factory's destructor out of line, with the default behaviour.
CDBTableNameFactory::~CDBTableNameFactory() = default;

} // namespace qel
