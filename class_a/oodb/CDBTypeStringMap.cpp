// class_a/oodb/CDBTypeStringMap.cpp
#include "class_a/oodb/CDBTypeStringMap.h"

namespace qel {

CDBTypeStringMap::~CDBTypeStringMap() = default;

} // namespace qel
