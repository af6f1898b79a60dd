// class_a/oodb/CDBAccessorTimeOutACT.cpp
#include "class_a/oodb/CDBAccessorTimeOutACT.h"

namespace qel {

// Gives the lock-wait token's virtual destructor its single out-of-line definition.
CDBAccessorTimeOutACT::~CDBAccessorTimeOutACT() = default;

} // namespace qel
