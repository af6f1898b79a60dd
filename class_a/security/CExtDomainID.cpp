// class_a/security/CExtDomainID.cpp
#include "class_a/security/CExtDomainID.h"

namespace qel {

CExtDomainID::~CExtDomainID() = default;

} // namespace qel
