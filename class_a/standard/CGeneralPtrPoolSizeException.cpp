// class_a/standard/CGeneralPtrPoolSizeException.cpp
#include "class_a/standard/CGeneralPtrPoolSizeException.h"

namespace qel {

CGeneralPtrPoolSizeException::~CGeneralPtrPoolSizeException() = default;

} // namespace qel
