// class_a/standard/CParseException.h
#pragma once
#include "class_a/standard/CException.h"

namespace qel {

/// Failures to parse structured text; adds nothing to CException.
class CParseException : public CException {
public:
    CParseException() = default;
    CParseException(const CParseException& other) = default;
    /// Takes every field of a plain exception.
    explicit CParseException(const CException& other) : CException(other) {}
    CParseException& operator=(const CParseException& other) = default;
    ~CParseException() override;
};

} // namespace qel
