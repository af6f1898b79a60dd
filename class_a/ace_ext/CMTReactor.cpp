// class_a/ace_ext/CMTReactor.cpp
#include "class_a/ace_ext/CMTReactor.h"

namespace qel {

template class CGeneralReactor<
    CReactorImplPolicy<CPollReactorWaitPolicy<CMTReactorRegistration>, CMTReactorRegistration,
                       CReactorDispatchPolicy<CMTReactorRegistration>>>;

} // namespace qel
