// class_a/oodb/CDBDatabaseProxyPtrI.cpp
#include "class_a/oodb/CDBDatabaseProxyPtrI.h"

namespace qel {

// Defines the handle's virtual destructor; the proxy is left alone.
CDBDatabaseProxyPtrI::~CDBDatabaseProxyPtrI() = default;

} // namespace qel
