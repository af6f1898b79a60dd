// class_a/oodb/CDBVisitProgress.cpp
#include "class_a/oodb/CDBVisitProgress.h"

namespace qel {

CDBVisitProgress::~CDBVisitProgress() = default;

} // namespace qel
