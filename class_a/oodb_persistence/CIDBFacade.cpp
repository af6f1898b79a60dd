// class_a/oodb_persistence/CIDBFacade.cpp
#include "class_a/oodb_persistence/CIDBFacade.h"

namespace qel {

CIDBFacade::~CIDBFacade() = default;

} // namespace qel
