// class_a/oodb/CDBNoLockDataPtr.cpp
#include "class_a/oodb/CDBNoLockDataPtr.h"

namespace qel {

CDBNoLockDataPtr::~CDBNoLockDataPtr() = default;

} // namespace qel
