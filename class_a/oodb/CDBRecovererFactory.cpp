// class_a/oodb/CDBRecovererFactory.cpp
#include "class_a/oodb/CDBRecovererFactory.h"

namespace qel {

// Defines the destructor out of line, so one translation unit holds it.
CDBRecovererFactory::~CDBRecovererFactory() = default;

} // namespace qel
