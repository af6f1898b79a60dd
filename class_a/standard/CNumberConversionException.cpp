// class_a/standard/CNumberConversionException.cpp
#include "class_a/standard/CNumberConversionException.h"

namespace qel {

// Defines the exception's destructor out of line, with no cleanup of its own.
CNumberConversionException::~CNumberConversionException() = default;

} // namespace qel
