// class_a/oodb/CDBResultPrototypeFactory.cpp
#include "class_a/oodb/CDBResultPrototypeFactory.h"

namespace qel {

CDBResultPrototypeFactory::~CDBResultPrototypeFactory() = default;

} // namespace qel
