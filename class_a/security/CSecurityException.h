// class_a/security/CSecurityException.h
#pragma once
#include "class_a/standard/CException.h"

namespace qel {

/// The exception family of refused access (a commit the session may not make).
class CSecurityException : public CException {
public:
    CSecurityException() = default;
    /// Copies every field of the exception.
    explicit CSecurityException(const CException& other) : CException(other) {}
    CSecurityException(const CSecurityException& other) = default;
    CSecurityException& operator=(const CSecurityException& other) = default;
    ~CSecurityException() override;

    /// A heap copy that is again a CSecurityException.
    CException* clone() const override;
};

} // namespace qel
