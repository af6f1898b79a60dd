// class_a/ace_ext/CSTReactor.cpp
#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/ace_ext/CGeneralReactor.inl"

namespace qel {

// Emits the one explicit instantiation that the header's extern template declaration leaves to
// this translation unit.
template class CGeneralReactor<
    CReactorImplPolicy<CPollReactorWaitPolicy<CSTReactorRegistration>, CSTReactorRegistration,
                       CReactorDispatchPolicy<CSTReactorRegistration>>>;

} // namespace qel
