// class_a/prst_generic/CPrstSecuredObjectImplPtr.cpp
#include "class_a/prst_generic/CPrstSecuredObjectImpl.h"

namespace qel {

template class CGeneralPtr<CPrstSecuredObjectImpl, CSTInvasiveOwnerPolicy,
                           CSecuredNoMethodLockPolicy, CNoObjectLockPolicy,
                           CConstructorDeepCopyPolicy, CSecuredLockProxy>;
template class CPrstUserClassPtr<CPrstSecuredObjectImpl>;

} // namespace qel
