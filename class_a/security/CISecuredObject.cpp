// class_a/security/CISecuredObject.cpp
#include "class_a/security/CISecuredObject.h"

namespace qel {

// Defines the interface's destructor, which derived destructors call although the class is
// abstract.
CISecuredObject::~CISecuredObject() = default;

} // namespace qel
