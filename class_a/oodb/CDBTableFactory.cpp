// class_a/oodb/CDBTableFactory.cpp
#include "class_a/oodb/CDBTableFactory.h"

namespace qel {

CDBTableFactory::~CDBTableFactory() = default;

} // namespace qel
