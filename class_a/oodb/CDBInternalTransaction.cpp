// class_a/oodb/CDBInternalTransaction.cpp
#include "class_a/oodb/CDBInternalTransaction.h"

namespace qel {

CDBInternalTransaction::~CDBInternalTransaction() = default;

} // namespace qel
