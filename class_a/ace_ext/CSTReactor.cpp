// class_a/ace_ext/CSTReactor.cpp
#include "class_a/ace_ext/CSTReactor.h"

namespace qel {

template class CGeneralReactor<
    CReactorImplPolicy<CPollReactorWaitPolicy<CSTReactorRegistration>, CSTReactorRegistration,
                       CReactorDispatchPolicy<CSTReactorRegistration>>>;

} // namespace qel
