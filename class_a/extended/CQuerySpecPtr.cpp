// class_a/extended/CQuerySpecPtr.cpp
#include "class_a/extended/CQuerySpec.h"

namespace qel {

template class CGeneralPtr<CQuerySpec>;

} // namespace qel
