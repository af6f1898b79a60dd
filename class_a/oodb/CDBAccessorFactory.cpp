// class_a/oodb/CDBAccessorFactory.cpp
#include "class_a/oodb/CDBAccessorFactory.h"

namespace qel {

// Defines out of line the virtual destructor of the accessor factories.
CDBAccessorFactory::~CDBAccessorFactory() = default;

} // namespace qel
