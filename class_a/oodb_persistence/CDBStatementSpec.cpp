// class_a/oodb_persistence/CDBStatementSpec.cpp
#include "class_a/oodb_persistence/CDBStatementSpec.h"

namespace qel {

CDBStatementSpec::~CDBStatementSpec() = default;

} // namespace qel
