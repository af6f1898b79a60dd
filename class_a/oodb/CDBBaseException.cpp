// class_a/oodb/CDBBaseException.cpp
#include "class_a/oodb/CDBBaseException.h"

namespace qel {

CDBBaseException::~CDBBaseException() = default;

} // namespace qel
