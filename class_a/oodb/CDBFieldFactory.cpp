// class_a/oodb/CDBFieldFactory.cpp
#include "class_a/oodb/CDBFieldFactory.h"

namespace qel {

CDBFieldFactory::~CDBFieldFactory() = default;

} // namespace qel
