// class_a/oodb/CDBPrecompiledStmntFactory.cpp
#include "class_a/oodb/CDBPrecompiledStmntFactory.h"

namespace qel {

// Defines the destructor out of line, so one translation unit holds it.
CDBPrecompiledStmntFactory::~CDBPrecompiledStmntFactory() = default;

} // namespace qel
