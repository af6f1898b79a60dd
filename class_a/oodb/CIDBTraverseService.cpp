// class_a/oodb/CIDBTraverseService.cpp
#include "class_a/oodb/CIDBTraverseService.h"

namespace qel {

CIDBTraverseService::~CIDBTraverseService() = default;

} // namespace qel
