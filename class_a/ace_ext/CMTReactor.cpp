// class_a/ace_ext/CMTReactor.cpp
#include "class_a/ace_ext/CMTReactor.h"
#include "class_a/ace_ext/CGeneralReactor.inl"

namespace qel {

// Holds the explicit instantiation behind the header's extern template declaration; the template
// arguments of both must match.
template class CGeneralReactor<
    CReactorImplPolicy<CPollReactorWaitPolicy<CMTReactorRegistration>, CMTReactorRegistration,
                       CReactorDispatchPolicy<CMTReactorRegistration>>>;

} // namespace qel
