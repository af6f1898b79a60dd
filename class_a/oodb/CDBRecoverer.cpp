// class_a/oodb/CDBRecoverer.cpp
#include "class_a/oodb/CDBRecoverer.h"

namespace qel {

CDBRecoverer::~CDBRecoverer() = default;

} // namespace qel
