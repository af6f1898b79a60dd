// class_a/standard/CNumberConversionException.h
#pragma once
#include "class_a/standard/CException.h"

namespace qel {

/// Failures of reading numbers from text; adds nothing to CException.
class CNumberConversionException : public CException {
public:
    CNumberConversionException() = default;
    CNumberConversionException(const CNumberConversionException& other) = default;
    CNumberConversionException& operator=(const CNumberConversionException& other) = default;
    ~CNumberConversionException() override;
};

} // namespace qel
