// class_a/oodb/CDBPrecompiledStatement.cpp
#include "class_a/oodb/CDBPrecompiledStatement.h"

namespace qel {

CDBPrecompiledStatement::~CDBPrecompiledStatement() = default;

} // namespace qel
