// class_a/security/CSecurityException.cpp
#include "class_a/security/CSecurityException.h"

namespace qel {

CSecurityException::~CSecurityException() = default;

CException* CSecurityException::clone() const {
    return new CSecurityException(*this);
}

} // namespace qel
