// class_a/oodb/CDBErrorCodeMap.cpp
#include "class_a/oodb/CDBErrorCodeMap.h"

namespace qel {

CDBErrorCodeMap::~CDBErrorCodeMap() = default;

} // namespace qel
