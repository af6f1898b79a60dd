// class_a/ace_ext/CGeneralReactorBase.cpp
#include "class_a/ace_ext/CGeneralReactorBase.h"

namespace qel {

CGeneralReactorBase::~CGeneralReactorBase() = default;

} // namespace qel
