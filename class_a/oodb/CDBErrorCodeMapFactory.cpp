// class_a/oodb/CDBErrorCodeMapFactory.cpp
#include "class_a/oodb/CDBErrorCodeMapFactory.h"

namespace qel {

// Defines the error-code map factory's virtual destructor outside its header.
CDBErrorCodeMapFactory::~CDBErrorCodeMapFactory() = default;

} // namespace qel
