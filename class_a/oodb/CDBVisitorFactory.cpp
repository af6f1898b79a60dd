// class_a/oodb/CDBVisitorFactory.cpp
#include "class_a/oodb/CDBVisitorFactory.h"

namespace qel {

CDBVisitorFactory::~CDBVisitorFactory() = default;

} // namespace qel
