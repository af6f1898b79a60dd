// class_a/oodb_persistence/CIDBFacadeFactory.cpp
#include "class_a/oodb_persistence/CIDBFacadeFactory.h"

namespace qel {

CIDBFacadeFactory::~CIDBFacadeFactory() = default;

} // namespace qel
