// class_a/oodb/CDBDatabaseProxyFactory.cpp
#include "class_a/oodb/CDBDatabaseProxyFactory.h"

namespace qel {

// Defines the factory's virtual destructor outside the class.
CDBDatabaseProxyFactory::~CDBDatabaseProxyFactory() = default;

} // namespace qel
