// class_a/oodb/CDBInternalTransFactory.cpp
#include "class_a/oodb/CDBInternalTransFactory.h"

namespace qel {

CDBInternalTransFactory::~CDBInternalTransFactory() = default;

} // namespace qel
