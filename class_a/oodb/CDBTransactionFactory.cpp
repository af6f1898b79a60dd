// class_a/oodb/CDBTransactionFactory.cpp
#include "class_a/oodb/CDBTransactionFactory.h"

namespace qel {

CDBTransactionFactory::~CDBTransactionFactory() = default;

} // namespace qel
