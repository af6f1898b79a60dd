// class_a/standard/CParseException.cpp
#include "class_a/standard/CParseException.h"

namespace qel {

CParseException::~CParseException() = default;

} // namespace qel
