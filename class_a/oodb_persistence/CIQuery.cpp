// class_a/oodb_persistence/CIQuery.cpp
#include "class_a/oodb_persistence/CIQuery.h"

namespace qel {

CIQuery::~CIQuery() = default;

} // namespace qel
