// class_a/oodb/CDBRowRange.cpp
#include "class_a/oodb/CDBRowRange.h"

namespace qel {

CDBRowRange::~CDBRowRange() = default;

} // namespace qel
