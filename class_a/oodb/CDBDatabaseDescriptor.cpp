// class_a/oodb/CDBDatabaseDescriptor.cpp
#include "class_a/oodb/CDBDatabaseDescriptor.h"

namespace qel {

// Holds the one definition of the abstract descriptor's virtual destructor.
CDBDatabaseDescriptor::~CDBDatabaseDescriptor() = default;

} // namespace qel
